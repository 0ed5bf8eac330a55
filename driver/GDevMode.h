// GDevMode: the DEVMODE object. It owns the 1172-byte DEVMODE buffer of a
// job (the public record, the private header and the settings area) and the
// document settings behind it, writes the settings compressed into the
// private area and restores them from a DEVMODE handed back. The public
// field mappings are left to the platform's derived classes.
//
// A DEVMODE from outside is untrusted: it is read only as far as its dmSize
// and dmDriverExtra reach, its private area only within its stated length and
// the 902-byte capacity, and a damaged one gives no settings (the caller then
// keeps its own) rather than a failure of the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "driver/DevmodePrivateArea.h"
#include "driver/GCompactSettingsCodec.h"
#include "rw/RWWString.h"
#include "win32/DevMode.h"

class GAttributeComposite;
class GDriverInstance;

class GDevMode {
 public:
  // ReadPrivate flags: the settings are in the framing whatever the codec
  // mode says, and they are LZW-packed instead of zlib-compressed. Both
  // describe buffers written by older drivers.
  static constexpr int kForceFraming = 1;
  static constexpr int kLzwPacked = 4;

  // A zero-filled buffer with the private header's creation values.
  explicit GDevMode(GDriverInstance* instance);
  // The same instance, a copy of the buffer and a deep copy of the settings.
  GDevMode(const GDevMode& other);
  GDevMode& operator=(const GDevMode&) = delete;

  // ---- Virtual operations, in slot order ----
  virtual ~GDevMode();
  // Rewrites the driver-name tag when it differs from the instance's driver
  // name and takes the instance. 1.
  virtual int AttachInstance(GDriverInstance* instance);
  // Copies the public record, the private header and the settings area into
  // out (1172 bytes). 0 for a null out.
  virtual int CopyTo(DEVMODEW* out);
  // Applies a DEVMODE: its private settings when it is this driver's and
  // they restore, then its public fields. 0 only for a null buffer.
  virtual int LoadFrom(const DEVMODEW* in);
  // Copies the other object's buffer into this one's, as CopyTo does.
  virtual int CopyFrom(GDevMode& other);
  // Takes a deep copy of the settings (null keeps the current ones) and
  // rewrites the public record and the private area from them. The public
  // fields are taken back into the settings until they settle, so that the
  // DEVMODE converts to itself. The result of SettingsToPublic, or 0 when
  // the private area could not be written.
  virtual int SetSettings(const GAttributeComposite* settings);
  virtual int SettingsToPublic(GAttributeComposite* settings, DEVMODEW* dm) = 0;
  virtual int PublicToSettings(const DEVMODEW* dm, GAttributeComposite* settings) = 0;
  virtual RWWString GetDeviceName() = 0;
  virtual RWWString GetDriverNameTag() = 0;
  virtual int IsUsable() = 0;
  // Whether in carries this driver's private area (see the .cpp).
  virtual int IsCompatible(const DEVMODEW* in);
  virtual DEVMODEW* GetBuffer();
  // The object's own settings (borrowed), or null.
  virtual GAttributeComposite* GetSettings();
  virtual int GetTotalSize() { return static_cast<int>(DevmodePrivateArea::kTotalSize); }
  virtual int GetPublicSize() { return static_cast<int>(DevmodePrivateArea::kPublicSize); }
  virtual int GetPrivateHeaderSize() { return static_cast<int>(DevmodePrivateArea::kHeaderSize); }
  virtual int GetSettingsAreaSize() { return static_cast<int>(DevmodePrivateArea::kSettingsAreaSize); }
  virtual int GetBufferSize() { return GetTotalSize(); }
  virtual int IsLoadedFromPrinter() { return loadedFromPrinter_; }
  // The settings' XResolution / YResolution; 0 without them.
  virtual int16_t GetXResolution();
  virtual int16_t GetYResolution();
  // Moves length bytes; 1.
  virtual int CopyBytes(void* to, const void* from, size_t length);
  // Serialises and compresses the settings into dm's settings data (offset
  // 270, at most 902 bytes). The compressed length, or 0 on failure.
  virtual int WritePrivate(DEVMODEW* dm, const GAttributeComposite* settings);
  // Restores the settings from dm's private area; a new composite owned by
  // the caller, or null.
  virtual GAttributeComposite* ReadPrivate(const DEVMODEW* dm, int flags);
  virtual int CopyPublicOut(DEVMODEW* out);
  virtual int CopyPublicIn(const DEVMODEW* in);

  // ---- Non-virtual ----
  GDriverInstance* GetInstance() const { return instance_; }
  // 1 the compact settings codec, 0 the framing (read once from the
  // printer configuration's DevmodeCodecMode).
  int16_t GetCodecMode();
  int IsEmfFlagSet() const { return emfFlag_; }
  // 1 when the last SetSettings could not write the settings into the
  // private area (they do not fit it even compressed): the buffer then does
  // not carry the object's settings and is not to be handed out for them.
  int HasUnwrittenSettings() const { return settingsUnwritten_; }
  // Settings restored from a private area, kept with that area: a later
  // read of the same area in the current form (ReadPrivateImage with flags
  // 0, the same codec mode) gives a copy of them instead of restoring the
  // bytes again. The kept settings are never handed out or changed.
  struct RestoredArea {
    std::vector<uint8_t> area;  // the length words and the settings bytes
    bool compact = false;
    std::shared_ptr<const GAttributeComposite> settings;
  };
  // The stream format of the serialised settings inside the private area
  // (see the .cpp): the same in both codec modes.
  static int PrivateStreamFormat(bool compact);

 protected:
  // The embedded codec: an owner that keeps the codec's defaults for its
  // DEVMODE objects hands them over through it (UseDefaults).
  GCompactSettingsCodec& Codec() { return codec_; }
  uint8_t* Buffer() { return buffer_; }
  const uint8_t* Buffer() const { return buffer_; }
  void SetLoadedFromPrinter(int flag) { loadedFromPrinter_ = flag; }
  void SetEmfFlag(int flag) { emfFlag_ = flag; }
  // Takes the composite over as the current settings (the old ones deleted).
  void AdoptSettings(GAttributeComposite* settings);
  // Takes settings kept elsewhere (a kept take of the printer's DEVMODE) as
  // the current ones without copying them: they become the object's own (a
  // deep copy) only when they are first asked for or changed, so settings
  // that a DEVMODE loaded next replaces are never copied.
  void ShareSettings(std::shared_ptr<const GAttributeComposite> settings);
  // Whether the object has settings, own or shared, without copying them.
  bool HasSettings() const { return settings_ != nullptr || sharedSettings_ != nullptr; }
  // Restores the private area of a full-size image (ReadPrivate's body).
  GAttributeComposite* ReadPrivateImage(const uint8_t* image, int flags);
  // Restores a serialised settings stream of the given form.
  GAttributeComposite* RestoreSettings(const uint8_t* bytes, size_t length, bool compact);
  // Rebuilds settings restored from an old form over the codec's current
  // default tree (encode and decode with the compact codec) and carries the
  // old n-up choices over. Takes old over; the result or null.
  GAttributeComposite* RebuildFromOldForm(GAttributeComposite* old);
  // Rebuilds settings over the codec's current default tree (encode and
  // decode with the compact codec): only the children the defaults have
  // (and a driver extension's settings), every default child the settings
  // lack added. The rebuilt settings (the caller's), or null when the codec
  // cannot write them.
  GAttributeComposite* RebuildOverDefaults(const GAttributeComposite* settings);
  // The old forms of a buffer: the framing, then LZW-packed framing.
  GAttributeComposite* ReadOldForms(const uint8_t* image);
  // Writes the public record and the private area from the settings (see
  // SetSettings), the public fields settled first (see the .cpp).
  // appliedFrom is the full-size image whose public fields were just taken
  // into the settings, or null.
  int WriteSettings(const uint8_t* appliedFrom);

  // Writes the public fields as the driver writes them for any settings,
  // before the settings write theirs: the public record then depends on the
  // settings alone, never on what an earlier DEVMODE left in the buffer.
  // The base writes nothing.
  virtual void ResetPublicFields() {}
  // After the public fields are written from the settings: settings whose
  // fields the driver's own check of a DEVMODE refuses are mended, so that
  // no DEVMODE handed out is one the driver refuses. The base mends nothing.
  virtual void MendRefusedFields() {}
  // Writes the public fields from the settings and settles them (see the
  // .cpp); 1 or the mapping's failure.
  int SettlePublicFields(const uint8_t* appliedFrom);
  // Runs the sheets' paper rules on the settings (see the .cpp); the number
  // of values they changed.
  int ApplySheetRules();

  // Keeps a copy of settings, which were just restored from the private
  // area of image (a full-size image) in the current form.
  void RememberRestored(const uint8_t* image, const GAttributeComposite* settings);
  const std::shared_ptr<const RestoredArea>& Restored() const { return restored_; }
  void SetRestored(std::shared_ptr<const RestoredArea> restored) { restored_ = std::move(restored); }

 private:
  GDriverInstance* instance_;
  uint8_t* buffer_;
  int ownsBuffer_ = 1;
  int bufferSize_ = static_cast<int>(DevmodePrivateArea::kTotalSize);
  int loadedFromPrinter_ = 0;
  int16_t codecMode_ = -1;
  GCompactSettingsCodec codec_;
  static constexpr int kMostSettleRounds = 4;
  // The settings: the object's own, or shared ones until they are needed.
  GAttributeComposite* OwnSettings();
  // The settings for a lookup that changes nothing: the own ones, or the
  // shared ones without copying them (a check of a DEVMODE reads the
  // resolution of settings it never changes).
  GAttributeComposite* SettingsToRead() const;
  GAttributeComposite* settings_ = nullptr;
  std::shared_ptr<const GAttributeComposite> sharedSettings_;
  int emfFlag_ = 0;
  int settingsUnwritten_ = 0;
  std::shared_ptr<const RestoredArea> restored_;
};
