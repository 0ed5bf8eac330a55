// GCompactSettingsCodec: writes a settings tree in the compact tagged binary
// form (the compact settings stream) and reads it back. Each attribute kind
// has a small fixed record and small values fold into the tag byte, so that
// compressed document settings fit the DEVMODE's private area. The DEVMODE
// objects embed one codec each and the platform factory one for its object
// store.
//
// The reader does not trust the stream: it rebuilds every composite over a
// tree of defaults, takes a child only where the defaults have a child of
// that id and kind, fills in every default child the stream lacks, and keeps
// every read within the record that holds it.
//
// Stream layout (little-endian; "ver" and "id" are 16-bit in mode 1 and
// 32-bit in mode 0): 20 bytes 0x73, then one root record. A composite
// record is: tag, ver, id, 16-bit length, the children's records, a 0 byte;
// the length counts from its own first byte to just past the end byte, plus
// one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class GDriverInstance;
class GPersistInStream;
class GPersistOutStream;
class MPersistentObject;
class RWVirtualInStream;
class RWVirtualOutStream;

class GCompactSettingsCodec {
 public:
  // Mode 1 (16-bit versions and ids), no default tree.
  GCompactSettingsCodec();
  // Releases the default tree (unless another codec shares it).
  ~GCompactSettingsCodec();
  GCompactSettingsCodec(const GCompactSettingsCodec&) = delete;
  GCompactSettingsCodec& operator=(const GCompactSettingsCodec&) = delete;

  // Writes the header and the root's record. Selector 0 selects mode 1
  // (16-bit versions and ids), 1 mode 0 (32-bit); any other answers 0. The
  // holder reports and sets the write position (the composites' lengths are
  // patched in afterwards). 1 on success; 0 when the root is not a
  // composite kind, a child has no record, a record is too long for its
  // 16-bit length, or the stream failed. A null root writes the header
  // alone and answers 1.
  int Encode(const MPersistentObject* root, RWVirtualOutStream* stream, GPersistOutStream* holder,
             int16_t selector);

  // Reads a stream written by Encode and answers the rebuilt root (owned by
  // the caller), or null for a bad header, an unknown root, a root that the
  // default tree lacks, or a selector other than 0 or 1. The first decode
  // builds the tree of defaults from the instance; later ones reuse it. The
  // holder reports the read position (damaged records are skipped by their
  // length).
  MPersistentObject* Decode(RWVirtualInStream* stream, GPersistInStream* holder, GDriverInstance* instance,
                            int16_t selector);

  // Identifier conversions: in mode 1 an id or class version is written as
  // its low 16 bits and read back zero-extended; in mode 0 they are unchanged.
  int32_t MapIdForWrite(int32_t id) const;
  uint32_t MapVersionForWrite(uint32_t version) const;
  int32_t MapIdForRead(int32_t stored) const;
  uint32_t MapVersionForRead(uint32_t stored) const;

  // 1 (16-bit) or 0 (32-bit): the mode of the last encode or decode.
  int Mode() const { return mode_; }
  // The tree of defaults (borrowed); null before the first decode.
  const MPersistentObject* DefaultTree() const { return defaults_ != nullptr ? defaults_->tree.get() : nullptr; }

  // The tree of defaults with what the codec added to it only so that the
  // stream's records are read over it: a watermark record, a custom size,
  // and a driver extension's settings group, list and entry with its
  // children. None of those stands for a setting: none is made up for a
  // stream that lacks it. The records among them are the entries of lists,
  // which a stream may repeat. Never changed once built, so that the codecs
  // of one driver object may share it.
  struct Defaults {
    std::unique_ptr<MPersistentObject> tree;
    std::vector<const MPersistentObject*> templates;
    std::vector<const MPersistentObject*> records;
    Defaults();
    ~Defaults();
  };
  // The codec's defaults, built from the instance first when it has none.
  std::shared_ptr<const Defaults> SharedDefaults(GDriverInstance* instance);
  // The codec's defaults as they are: null before the first decode.
  std::shared_ptr<const Defaults> CurrentDefaults() const { return defaults_; }
  // Reads over defaults another codec built (null: none, the next decode
  // builds its own).
  void UseDefaults(std::shared_ptr<const Defaults> defaults) { defaults_ = std::move(defaults); }

 private:
  // Sets the mode from a selector; false for a selector that is neither 0 nor 1.
  bool SelectMode(int16_t selector);
  // Builds the tree of defaults from the instance.
  void BuildDefaultTree(GDriverInstance* instance);
  // Adds to the document settings of the tree, where the defaults lack
  // them, a driver extension's settings group, its list and a blank entry
  // (templates all).
  static void AddExtensionSettingsTemplate(MPersistentObject* settings, Defaults& defaults);

  int mode_ = 1;
  std::shared_ptr<const Defaults> defaults_;
};
