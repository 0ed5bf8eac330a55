// mkmodel as the build and a developer run it: its one argument is the file
// it writes; --help prints its use and writes nothing; an option it does not
// know, a second file or no file at all is an error that writes nothing
// (never a model file named after the mistyped option).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class MkmodelCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qv-mkmodel-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Runs mkmodel in the scratch directory with the arguments.
  Outcome Mkmodel(const std::vector<std::string>& args) {
    std::string command = "cd " + Quote(dir_.string()) + " && " + Quote(QV_MKMODEL_FILE);
    for (const std::string& a : args) command += " " + Quote(a);
    command += " >" + Quote((dir_ / ".out").string()) + " 2>" + Quote((dir_ / ".err").string());
    const int raw = std::system(command.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(dir_ / ".out");
    r.err = ReadFile(dir_ / ".err");
    fs::remove(dir_ / ".out");
    fs::remove(dir_ / ".err");
    return r;
  }
  // The files mkmodel left in the scratch directory.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path dir_;
};

TEST_F(MkmodelCommandTest, HelpPrintsTheUseAndWritesNothing) {
  const Outcome r = Mkmodel({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("usage: mkmodel"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(Files().empty());
}

// Arguments it does not take: exit 2, its use on the error output, no file.
TEST_F(MkmodelCommandTest, ArgumentsItDoesNotTakeAreErrorsThatWriteNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"--hlep"}, {"-o", "model.dat"}, {"model.dat", "--verbose"}, {"one.dat", "two.dat"}, {}, {""}};
  for (const auto& args : cases) {
    std::string line;
    for (const std::string& a : args) line += "[" + a + "] ";
    SCOPED_TRACE(line);
    const Outcome r = Mkmodel(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: mkmodel"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Files().empty());
  }
}

// The model file, also under a name that starts with '-' after "--": the
// same bytes the build wrote.
TEST_F(MkmodelCommandTest, TheOneArgumentIsTheModelFile) {
  const std::string sample = ReadFile(QV_SAMPLE_MODEL_FILE);
  ASSERT_GT(sample.size(), 100u);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"model.dat"}, std::vector<std::string>{"--", "-model.dat"}}) {
    const Outcome r = Mkmodel(args);
    EXPECT_EQ(r.status, 0) << r.err;
    const fs::path written = dir_ / args.back();
    EXPECT_EQ(ReadFile(written), sample) << args.back();
    fs::remove(written);
  }
}

}  // namespace
