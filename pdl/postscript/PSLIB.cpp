/*
 * Buffers the PostScript job's bytes and hands them to a GOutputSink, as plain text, hexadecimal
 * digits or bytes escaped for the tagged binary protocol, and writes the DSC frame of a job on
 * that stream. A job goes WriteJobHeader, then WritePageSetup and WritePageEnd for each page, then
 * WriteTrailer. The header writes the prolog's procsets, the setup begins their dictionaries, and
 * the trailer ends every dictionary still begun. Which procsets were written and begun is kept in
 * two bit masks and a stack of at most three indexes, shared by WriteProcSet, BeginProcSet,
 * EndProcSet and WriteTrailer. Settings are recorded by the setters and written by WriteSetup and
 * WritePageSetup, the pending ones once each.
 */
#include "pdl/postscript/PSLIB.h"

#include <cstdio>
#include <cstring>

#include "pdl/GOutputSink.h"
#include "pdl/postscript/PSProcSets.h"

namespace {

// One procset as the DSC comments name it: name, version and revision go into its %%BeginResource
// line and into the trailer's resource list, and body returns the PostScript text written after
// its name.
struct PsProcSetEntry {
  const char* name;
  const char* version;
  const char* revision;
  const char* (*body)();
};

// The prolog's procsets, by index; index 2 stands for procset 0 written
// again and has no entry of its own.
const PsProcSetEntry kPsProcSets[2] = {
    {"QV_Standard_Proc", "1.0", "0", &PSProcSets::StandardBody},
    {"MS_Win35_Proc", "3", "1", &PSProcSets::Win35Body},
};

// Upper-case digits indexed by a nibble, 0 to 15.
const char kPsHexDigits[] = "0123456789ABCDEF";

// The format with one number, as long as it comes out.
std::string PsFormat(const char* format, int a) {
  // A first call with no buffer only measures: for "%d" and 1500 it returns 4. The string then
  // gets room for the terminating zero that snprintf writes, and the resize drops that zero again.
  const int length = std::snprintf(nullptr, 0, format, a);
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, a);
  text.resize(static_cast<size_t>(length));
  return text;
}

}  // namespace

// pageDevice_ is declared before draw_, so it is already built when draw_ is given it; the stream
// part, as the base, is built before both.
PSLIB::PSLIB(GOutputSink& sink) : PSLIBStream(sink), pageDevice_(*this), draw_(*this, pageDevice_) {}

// ---- The stream: buffer and raw output ----

void PSLIBStream::Flush() {
  // A refused write is the sink's to keep: it answers it to the generator.
  if (fill_ != 0) static_cast<void>(sink_.Write(buffer_, fill_));
  // fill_ goes back to zero even when the sink refused the bytes, so they are not offered again.
  fill_ = 0;
}

void PSLIBStream::PutByte(uint8_t byte) {
  if (fill_ == kCapacity) Flush();
  buffer_[fill_++] = byte;
}

void PSLIBStream::WriteBytes(const void* data, uint32_t count) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (uint32_t i = 0; i < count; ++i) PutByte(bytes[i]);
}

void PSLIBStream::WriteText(const char* text) {
  if (text == nullptr) return;
  const size_t length = std::strlen(text);
  // Text longer than the whole buffer cannot go in one copy and goes byte by byte; shorter text
  // flushes first when it does not fit, so it reaches the sink in one piece.
  if (length > kCapacity) return WriteBytes(text, static_cast<uint32_t>(length));
  if (kCapacity - fill_ < length) Flush();
  std::memcpy(buffer_ + fill_, text, length);
  fill_ += static_cast<uint32_t>(length);
}

void PSLIBStream::WriteText(const std::string& text) {
  if (text.size() > kCapacity) return WriteBytes(text.data(), static_cast<uint32_t>(text.size()));
  if (kCapacity - fill_ < text.size()) Flush();
  std::memcpy(buffer_ + fill_, text.data(), text.size());
  fill_ += static_cast<uint32_t>(text.size());
}

// The length comes from the RWCString, so zero bytes inside it are written too.
void PSLIBStream::WriteString(const RWCString& text) { WriteText(std::string(text.Data(), text.Length())); }

void PSLIBStream::WriteTbcpBytes(const uint8_t* data, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    // Two free bytes are ensured before each byte, so an escape pair is never split between two
    // writes to the sink.
    if (kCapacity - fill_ < 2) Flush();
    const uint8_t byte = data[i];
    switch (byte) {
      // These control bytes go as 0x01 followed by the byte with bit 6 flipped, so 0x04 becomes
      // 0x01 0x44; every other byte goes unchanged.
      case 0x01: case 0x03: case 0x04: case 0x05: case 0x11: case 0x13: case 0x14: case 0x1B: case 0x1C:
        buffer_[fill_++] = 0x01;
        buffer_[fill_++] = static_cast<uint8_t>(byte ^ 0x40);
        break;
      default:
        buffer_[fill_++] = byte;
    }
  }
}

void PSLIBStream::WritePassThrough(const uint8_t* data, uint32_t count) {
  if (binaryTransfer_ != 0) return WriteTbcpBytes(data, count);
  WriteBytes(data, count);
}

// column belongs to the caller, so a run of calls can continue one line; at 78 digits, after 39
// bytes, a line end follows and counting starts again.
void PSLIBStream::WriteHexDigits(const uint8_t* data, uint32_t count, int32_t& column) {
  for (uint32_t i = 0; i < count; ++i) {
    PutByte(static_cast<uint8_t>(kPsHexDigits[data[i] >> 4]));
    PutByte(static_cast<uint8_t>(kPsHexDigits[data[i] & 0x0F]));
    column += 2;
    if (column >= 78) {
      column = 0;
      WriteText("\r\n");
    }
  }
}

void PSLIBStream::WriteHex(const uint8_t* data, uint32_t count) {
  int32_t column = 0;
  WriteHexDigits(data, count, column);
}

// hexColumn_ carries the column from call to call, so lines keep their length across the pieces of
// one block's data.
void PSLIBStream::WriteHexContinued(const uint8_t* data, uint32_t count) { WriteHexDigits(data, count, hexColumn_); }

// Buffered bytes are thrown away unwritten; the hex column and binary transfer go back to zero.
void PSLIBStream::Drop() {
  fill_ = 0;
  hexColumn_ = 0;
  binaryTransfer_ = 0;
}

void PSLIBStream::WriteHexString(const uint8_t* data, uint32_t count) {
  WriteText("<");
  int32_t column = 0;
  WriteHexDigits(data, count, column);
  WriteText("> ");
}

// Each value gives four digits, highest nibble first (0x1A2B gives 1A2B), and a line end follows
// every 76 digits, that is every 19 values.
void PSLIBStream::WriteHexString16(const uint16_t* values, uint32_t count) {
  WriteText("<");
  int32_t column = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t value = values[i];
    for (int shift = 12; shift >= 0; shift -= 4) PutByte(static_cast<uint8_t>(kPsHexDigits[(value >> shift) & 0x0F]));
    column += 4;
    if (column >= 76) {
      column = 0;
      WriteText("\r\n");
    }
  }
  WriteText("> ");
}

// ---- Settings ----

void PSLIB::SetTitle(const RWCString& title) {
  std::string clean(title.Data(), title.Length());
  for (char& c : clean) {
    // The cast keeps bytes from 128 to 255 as they are where char is signed; only 0 to 31 are
    // replaced.
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  }
  title_ = RWCString(clean.data(), clean.size());
}

void PSLIB::SetErrorHandler(int32_t on) {
  errorHandler_ = on;
  // The level check goes into the next setup whether the handler was turned on or off.
  levelCheckPending_ = 1;
}

void PSLIB::SetSetupString1(const RWCString& text) {
  setupString1_ = text;
  setupString1Set_ = 1;
}

void PSLIB::SetSetupString2(const RWCString& text) {
  setupString2_ = text;
  setupString2Set_ = 1;
}

void PSLIB::SetColourStrings(const RWCString strings[6]) {
  for (int i = 0; i < 6; ++i) colourStrings_[i] = strings[i];
  colourStringsSet_ = 1;
}

void PSLIB::SetJobTimeout(int16_t seconds) {
  jobTimeout_ = seconds;
  jobTimeoutPending_ = 1;
}

void PSLIB::SetWaitTimeout(int16_t seconds) {
  waitTimeout_ = seconds;
  waitTimeoutPending_ = 1;
}

// ---- Job structure ----

void PSLIB::WriteJobHeader(int controlD) {
  // Page numbers start again with each job header; WritePageSetup raises the number before writing
  // it, so the first page is 1.
  pageNumber_ = 0;
  if (controlD != 0) PutByte(0x04);
  // These two bytes go raw through WriteBytes, not through the escaping, and come before any
  // comment.
  if (GetBinaryTransfer() != 0) WriteBytes("\x01\x4D", 2);
  WriteHeaderComments();
  if (errorHandler_ != 0) {
    WriteText("%%BeginResource: file QV_PS_ErrorHandler 1.0 0\r\n");
    WriteText(std::string(PSProcSets::ErrorHandlerBody()));
    WriteText("%%EndResource\r\n");
  }
  // The standard procset comes before the Win35 one, each once a job, and the prolog is closed
  // before the setup begins their dictionaries.
  WriteProcSet(kStandardProcSet);
  WriteProcSet(kWin35ProcSet);
  WriteText("%%EndProlog\r\n\r\n");
  WriteSetup();
}

void PSLIB::WriteHeaderComments() {
  // The comments go as one piece; the title may make them longer than the
  // buffer, and then they go through in pieces.
  std::string comments = "%!PS-Adobe-3.0\r\n%%Title: ";
  // An empty title is written as Untitled Document, so the title comment always has a value.
  if (title_.Length() == 0) {
    comments += "Untitled Document";
  } else {
    comments.append(title_.Data(), title_.Length());
  }
  comments +=
      "\r\n"
      "%%Creator: QV/Fennick PS2 Driver\r\n"
      "%%BoundingBox: (atend)\r\n"
      "%%Pages: (atend)\r\n"
      "%%PageOrder: Special\r\n"
      "%%DocumentNeededResources: (atend)\r\n"
      "%%DocumentSuppliedResources: (atend)\r\n";
  // Under the tagged binary protocol image data and passed-through bytes
  // go raw, control bytes among them.
  comments += GetBinaryTransfer() != 0 ? "%%DocumentData: Binary\r\n" : "%%DocumentData: Clean8Bit\r\n";
  comments +=
      "%%LanguageLevel: 2\r\n"
      "%%EndComments\r\n\r\n"
      "%%BeginProlog\r\n";
  WriteText(comments);
}

void PSLIB::WriteSetup() {
  WriteText("%%BeginSetup\r\n");

  if (jobTimeoutPending_ != 0) {
    // Clearing the mark first means a later setup writes the timeout only when it was set again;
    // inside stopped and cleartomark, a printer that refuses the parameter skips it and the job
    // goes on.
    jobTimeoutPending_ = 0;
    WriteText(PsFormat("[{<</JobTimeout %d>> setuserparams\r\n} stopped cleartomark", jobTimeout_));
  }
  if (waitTimeoutPending_ != 0) {
    waitTimeoutPending_ = 0;
    WriteText(PsFormat("[{<</WaitTimeout %d>> setuserparams\r\n} stopped cleartomark", waitTimeout_));
  }
  if (setupString1Set_ != 0) {
    WriteString(setupString1_);
    WriteText("\r\n");
  }
  if (setupString2Set_ != 0) {
    WriteString(setupString2_);
    WriteText("\r\n");
  }
  WriteText(cmykProcessColour_ != 0 ? "<</ProcessColorModel /DeviceCMYK>> setpagedevice\r\n"
                                    : "<</ProcessColorModel /DeviceGray>> setpagedevice\r\n");
  // On a level 1 printer the check shows an error text on the page; it is written once per arming.
  if (levelCheckPending_ != 0) {
    levelCheckPending_ = 0;
    WriteText("[{\r\n/languagelevel where{pop languagelevel}{1}ifelse 1 eq");
    WriteText(
        "{(Error: This job will only work on a level 2 PostScript compatible printer) show}if\r\n} stopped "
        "cleartomark");
  }
  // Changed page-device features and an armed halftone go before the procset dictionaries are
  // begun.
  if (pageDevice_.GetFeaturesPending() != 0) pageDevice_.WritePageDeviceBlock();
  if (pageDevice_.HalftoneArmed() != 0) pageDevice_.WriteHalftoneBlock();
  BeginProcSet(kStandardProcSet);
  BeginProcSet(kWin35ProcSet);
  // def puts pagegstatesave into the dictionary on top of the dictionary stack, here the one begun
  // last.
  WriteText("/pagegstatesave gstate def\r\n");
  WriteText("%%EndSetup\r\n");
}

void PSLIB::GetProcSetName(ProcSet procSet, RWCString& out) {
  // kPsProcSets has entries for 0 and 1 only, so the forced standard procset gets an empty name
  // instead of a table entry.
  out = procSet != kForcedStandardProcSet ? RWCString(kPsProcSets[procSet].name) : RWCString();
}

void PSLIB::WriteProcSet(ProcSet procSet) {
  // The forced standard procset maps to index 0 and skips the once-a-job test, so it is written
  // again even after the standard one.
  const int which = procSet == kForcedStandardProcSet ? kStandardProcSet : procSet;
  if (procSet != kForcedStandardProcSet && (procsetsWritten_ & (1u << which)) != 0) return;
  const PsProcSetEntry& entry = kPsProcSets[which];
  std::string begin = "%%BeginResource: procset ";
  begin += entry.name;
  begin += ' ';
  begin += entry.version;
  begin += ' ';
  begin += entry.revision;
  begin += "\r\n/";
  begin += entry.name;
  begin += ' ';
  WriteText(begin);
  WriteText(std::string(entry.body()));
  // The bit is set after the body, so both forms of the standard procset mark index 0, and the
  // trailer lists it once.
  procsetsWritten_ |= 1u << which;
  WriteText("%%EndResource\r\n");
}

void PSLIB::BeginProcSet(ProcSet procSet) {
  // The dictionary is the standard procset's, forced or not.
  const int index = procSet == kForcedStandardProcSet ? kStandardProcSet : procSet;
  // A forced request is passed on unforced, so beginning it never writes the procset twice.
  WriteProcSet(static_cast<ProcSet>(index));
  // A dictionary is begun only when it is not on the stack yet and the stack holds fewer than
  // three; otherwise nothing is written.
  if ((procsetsActive_ & (1u << index)) == 0 && procsetCount_ < 3) {
    WriteText(std::string(kPsProcSets[index].name) + " begin\r\n");
    procsetsActive_ |= 1u << index;
    procsetStack_[procsetCount_++] = index;
  }
}

void PSLIB::EndProcSet(ProcSet procSet) {
  const int index = procSet == kForcedStandardProcSet ? kStandardProcSet : procSet;
  // Only the dictionary on top of the stack is ended, so every end written matches the begin
  // written last; any other request writes nothing.
  if ((procsetsActive_ & (1u << index)) == 0 || procsetCount_ == 0 ||
      procsetStack_[procsetCount_ - 1] != index)
    return;
  procsetsActive_ &= ~(1u << index);
  --procsetCount_;
  WriteText("end\r\n");
}

void PSLIB::WritePageSetup() {
  ++pageNumber_;
  WriteText("%%Page: " + std::to_string(pageNumber_) + " " + std::to_string(pageNumber_) + "\r\n");
  WriteText("%%BeginPageSetup\r\n");
  // Features changed since the setup get their own setpagedevice block in this page's setup.
  if (pageDevice_.GetFeaturesPending() != 0) pageDevice_.WritePageDeviceBlock();
  // This gsave is matched by the grestore in WritePageEnd, so the colour strings and the inverted
  // transfer last for this page only.
  WriteText("gsave\r\n");
  if (colourStringsSet_ != 0) {
    for (const RWCString& text : colourStrings_) {
      WriteString(text);
      WriteText("\r\n");
    }
  }
  // For a negative page the transfer maps each gray value v to 1 - v, and erasepage then paints
  // the page with the inverted white.
  if (negative_ != 0) WriteText("{1 exch sub} settransfer erasepage\r\n");
  WriteText("/MOVE 1 def\r\n");
  WriteText("%%EndPageSetup\r\n");
}

void PSLIB::WritePageEnd() {
  WriteText("AS\r\n");
  WriteText("grestore\r\n");
  WriteText("(%%[Page: " + std::to_string(pageNumber_) + "]%%) =\r\n");
  WriteText("%%PageTrailer\r\n");
}

void PSLIB::WriteTrailer(int controlD) {
  WriteText(
      "%%Trailer\r\n"
      "%%BoundingBox: TBD - Max of all pages\r\n"
      "%%DocumentNeededResources:\r\n"
      "%%DocumentSuppliedResources:\r\n");
  // Only resources this job wrote are listed: the error handler when on, and each procset whose
  // written bit is set.
  if (errorHandler_ != 0) WriteText("%%+ file QV_PS_ErrorHandler 1.0 0\r\n");
  for (int i = 0; i < 2; ++i) {
    if ((procsetsWritten_ & (1u << i)) == 0) continue;
    const PsProcSetEntry& entry = kPsProcSets[i];
    WriteText(std::string("%%+ procset ") + entry.name + " " + entry.version + " " + entry.revision + "\r\n");
  }
  // Every dictionary still begun is ended, innermost first, so no begin of the setup is left open
  // at the end of the job.
  while (procsetCount_ > 0) {
    const int index = procsetStack_[--procsetCount_];
    procsetsActive_ &= ~(1u << index);
    WriteText("end\r\n");
  }
  WriteText("%%Pages: " + std::to_string(pageNumber_) + "\r\n");
  WriteText("(%%[LastPage]%%) =\r\n%%EOF\r\n");
  if (controlD != 0) PutByte(0x04);
}

// Clears what belongs to one job, what it wrote of its frame with it. The
// other feature values, the error handler, keep-portrait, the setup strings
// and the page number stay.
void PSLIB::Reset() {
  // The buffered text is dropped first, so nothing of the abandoned job reaches the sink.
  Drop();
  // With the procset marks gone, the next job header writes every procset again.
  ForgetJob();
  title_ = RWCString();
  jobTimeoutPending_ = 0;
  waitTimeoutPending_ = 0;
  levelCheckPending_ = 0;
  negative_ = 0;
  cmykProcessColour_ = 0;
  colourStringsSet_ = 0;
  pageDevice_.ResetHalftone();
  // An image block the job before left open goes with it.
  draw_.Reset();
}

void PSLIB::ForgetJob() {
  // Only the marks are cleared here; no end is written for dictionaries still begun.
  procsetsWritten_ = 0;
  procsetsActive_ = 0;
  procsetCount_ = 0;
  pageDevice_.ForgetJob();
}

void PSLIB::ForgetDocumentSettings() {
  errorHandler_ = 0;
  setupString1Set_ = 0;
  setupString1_ = RWCString();
  setupString2Set_ = 0;
  setupString2_ = RWCString();
  pageDevice_.SetKeepPortrait(0);
}
