// GNRAAgentLink: what an update session asks of the provider that made it,
// the contact with the status agent. The provider (config/GNRAProvider.h)
// implements it; the session sees this and not the provider, which makes
// the sessions.
#pragma once

class GNRAAgentLink {
 public:
  // Sends the request code to the agent, looking it up first when it is not
  // known; 1 when the agent answered 0, else 0.
  virtual int SendAgentRequest(int code) = 0;
  // Forgets the agent, so that the next contact looks it up again. 1.
  virtual int ForgetAgent() = 0;

 protected:
  ~GNRAAgentLink() = default;
};
