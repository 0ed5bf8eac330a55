/*
 * Writes PCL XL operators to an XLStream through the XLWrite primitives. Each public XL function
 * puts each attribute as a tagged value followed by its identifier, then the operator byte last,
 * the order PCL XL reads. Helpers in the anonymous namespace hold the shared shapes: pen and brush
 * sources, page heads, image blocks and text spacing. Macros stamp out each geometry writer in
 * signed 16-bit, unsigned 16-bit, signed 32-bit and real forms. Scan lines go out at once or
 * collect in a caller-owned uint16_t buffer, whose five leading words track its lines until a
 * flush writes them as one BeginScan to EndScan run.
 */
#include "pdl/pclxl/XLOperators.h"

#include <algorithm>

namespace {

// Operator codes.
enum : uint8_t {
  // Each value is the single byte Op writes after an operator's attributes. kPassThrough alone is
  // written before its data rather than after attributes.
  kBeginSession = 0x41, kEndSession = 0x42, kBeginPage = 0x43, kEndPage = 0x44, kVendorUnique = 0x46,
  kComment = 0x47, kOpenDataSource = 0x48, kCloseDataSource = 0x49, kEchoComment = 0x4A, kQuery = 0x4B,
  kBeginFontHeader = 0x4F, kReadFontHeader = 0x50, kEndFontHeader = 0x51, kBeginChar = 0x52, kReadChar = 0x53,
  kEndChar = 0x54, kRemoveFont = 0x55, kSetCharAttributes = 0x56, kSetColorTreatment = 0x58,
  kBeginStream = 0x5B, kReadStream = 0x5C, kEndStream = 0x5D, kExecStream = 0x5E, kRemoveStream = 0x5F,
  kPopGS = 0x60, kPushGS = 0x61, kSetClipReplace = 0x62, kSetBrushSource = 0x63, kSetCharAngle = 0x64,
  kSetCharScale = 0x65, kSetCharShear = 0x66, kSetClipIntersect = 0x67, kSetClipRectangle = 0x68,
  kSetClipToPage = 0x69, kSetColorSpace = 0x6A, kSetCursor = 0x6B, kSetCursorRel = 0x6C,
  kSetHalftoneMethod = 0x6D, kSetFillMode = 0x6E, kSetFont = 0x6F, kSetLineDash = 0x70, kSetLineCap = 0x71,
  kSetLineJoin = 0x72, kSetMiterLimit = 0x73, kSetPageDefaultCTM = 0x74, kSetPageOrigin = 0x75,
  kSetPageRotation = 0x76, kSetPageScale = 0x77, kSetPatternTxMode = 0x78, kSetPenSource = 0x79,
  kSetPenWidth = 0x7A, kSetROP = 0x7B, kSetSourceTxMode = 0x7C, kSetCharBoldValue = 0x7D,
  kSetNeutralAxis = 0x7E, kSetClipMode = 0x7F, kSetPathToClip = 0x80, kSetCharSubMode = 0x81,
  kCloseSubPath = 0x84, kNewPath = 0x85, kPaintPath = 0x86, kArcPath = 0x91, kSetColorTrapping = 0x92,
  kBezierPath = 0x93, kSetAdaptiveHalftoning = 0x94, kBezierRelPath = 0x95, kChord = 0x96, kChordPath = 0x97,
  kEllipse = 0x98, kEllipsePath = 0x99, kLinePath = 0x9B, kLineRelPath = 0x9D, kPie = 0x9E, kPiePath = 0x9F,
  kRectangle = 0xA0, kRectanglePath = 0xA1, kRoundRectangle = 0xA2, kRoundRectanglePath = 0xA3, kText = 0xA8,
  kTextPath = 0xA9, kBeginImage = 0xB0, kReadImage = 0xB1, kEndImage = 0xB2, kBeginRastPattern = 0xB3,
  kReadRastPattern = 0xB4, kEndRastPattern = 0xB5, kBeginScan = 0xB6, kEndScan = 0xB8, kScanLineRel = 0xB9,
  kPassThrough = 0xBF,
};

// Attribute identifiers.
enum : uint8_t {
  // Each identifier follows the value it tags. VUAttr counts up from aVUAttr1, and
  // XLSetColorSpaceCodes uses the five identifiers directly after aColorSpaceCodes.
  aPaletteDepth = 0x02, aColorSpace = 0x03, aNullBrush = 0x04, aNullPen = 0x05, aPaletteData = 0x06,
  aPatternSelectID = 0x08, aGrayLevel = 0x09, aRGBColor = 0x0B, aNewDestinationSize = 0x0D,
  aPrimaryArray = 0x0E, aPrimaryDepth = 0x0F, aColorimetricColorSpace = 0x11, aXYChromaticities = 0x12,
  aWhiteReferencePoint = 0x13, aCRGBMinMax = 0x14, aGammaGain = 0x15, aColorSpaceCodes = 0x16,
  aAllObjectTypes = 0x1D, aTextObjects = 0x1E, aVectorObjects = 0x1F, aRasterObjects = 0x20,
  aDeviceMatrix = 0x21, aDitherMatrixDataType = 0x22, aDitherOrigin = 0x23, aMediaSize = 0x25,
  aMediaSource = 0x26, aMediaType = 0x27, aOrientation = 0x28, aPageAngle = 0x29, aPageOrigin = 0x2A,
  aPageScale = 0x2B, aROP3 = 0x2C, aTxMode = 0x2D, aCustomMediaSize = 0x2F, aCustomMediaSizeUnits = 0x30,
  aPageCopies = 0x31, aDitherMatrixSize = 0x32, aDitherMatrixDepth = 0x33, aArcDirection = 0x41,
  aBoundingBox = 0x42, aDashOffset = 0x43, aEllipseDimension = 0x44, aEndPoint = 0x45, aFillMode = 0x46,
  aLineCapStyle = 0x47, aLineJoinStyle = 0x48, aMiterLength = 0x49, aLineDashStyle = 0x4A, aPenWidth = 0x4B,
  aPoint = 0x4C, aNumberOfPoints = 0x4D, aSolidLine = 0x4E, aStartPoint = 0x4F, aPointType = 0x50,
  aControlPoint1 = 0x51, aControlPoint2 = 0x52, aClipRegion = 0x53, aClipMode = 0x54, aColorDepth = 0x62,
  aBlockHeight = 0x63, aColorMapping = 0x64, aCompressMode = 0x65, aDestinationSize = 0x67,
  aPatternPersistence = 0x68, aPatternDefineID = 0x69, aSourceHeight = 0x6B, aSourceWidth = 0x6C,
  aStartLine = 0x6D, aPadBytesMultiple = 0x6E, aNumberOfScanLines = 0x73, aColorTreatment = 0x78,
  aCommentData = 0x81, aDataOrg = 0x82, aMeasure = 0x86, aSourceType = 0x88, aUnitsPerMeasure = 0x89,
  aQueryKey = 0x8A, aStreamName = 0x8B, aStreamDataLength = 0x8C, aPCLSelectFont = 0x8D, aErrorReport = 0x8F,
  aVUExtension = 0x91, aVUDataLength = 0x92, aVUAttr1 = 0x93, aCharAngle = 0xA1, aCharCode = 0xA2,
  aCharDataSize = 0xA3, aCharScale = 0xA4, aCharShear = 0xA5, aCharSize = 0xA6, aFontHeaderLength = 0xA7,
  aFontName = 0xA8, aFontFormat = 0xA9, aSymbolSet = 0xAA, aTextData = 0xAB, aCharSubModeArray = 0xAC,
  aWritingMode = 0xAD, aXSpacingData = 0xAF, aYSpacingData = 0xB0, aCharBoldValue = 0xB1,
};

// VUAttr1 to VUAttr9 are consecutive.
constexpr uint8_t VUAttr(int n) { return static_cast<uint8_t>(aVUAttr1 + n - 1); }

// Op and Id only forward to the stream writers. Every writer below calls them so that an
// identifier comes right after its value and the operator comes last.
void Op(XLStream* s, uint8_t code) { XLWriteOperator(s, code); }
void Id(XLStream* s, uint8_t id) { XLWriteAttributeId(s, id); }

// A tagged value and its attribute identifier.
void UByte(XLStream* s, uint8_t v, uint8_t id) { XLWriteUByte(s, v), Id(s, id); }
// The comma operator writes the value before its identifier. Swapping the two would tag the wrong
// value.
void UInt16(XLStream* s, uint16_t v, uint8_t id) { XLWriteUInt16(s, v), Id(s, id); }
void SInt16(XLStream* s, int16_t v, uint8_t id) { XLWriteSInt16(s, v), Id(s, id); }
void UInt32(XLStream* s, uint32_t v, uint8_t id) { XLWriteUInt32(s, v), Id(s, id); }
void Real32(XLStream* s, float v, uint8_t id) { XLWriteReal32(s, v), Id(s, id); }
void UInt16XY(XLStream* s, uint16_t x, uint16_t y, uint8_t id) { XLWriteUInt16XY(s, x, y), Id(s, id); }
void Real32XY(XLStream* s, float x, float y, uint8_t id) { XLWriteReal32XY(s, x, y), Id(s, id); }
void UBytes(XLStream* s, const uint8_t* v, uint32_t n, uint8_t id) { XLWriteUByteArray(s, v, n), Id(s, id); }
void Real32s(XLStream* s, const float* v, uint32_t n, uint8_t id) { XLWriteReal32Array(s, v, n), Id(s, id); }

// Coordinates of the four geometry forms.
void XY(XLStream* s, int16_t x, int16_t y) { XLWriteSInt16XY(s, x, y); }
// Overload resolution on the argument type picks the coordinate form. PointAttr, BoxAttr and the
// macro-made writers rely on this, so one template body serves each type.
void XY(XLStream* s, uint16_t x, uint16_t y) { XLWriteUInt16XY(s, x, y); }
void XY(XLStream* s, int32_t x, int32_t y) { XLWriteSInt32XY(s, x, y); }
void XY(XLStream* s, uint32_t x, uint32_t y) { XLWriteUInt32XY(s, x, y); }
void XY(XLStream* s, float x, float y) { XLWriteReal32XY(s, x, y); }
void Box(XLStream* s, int16_t a, int16_t b, int16_t c, int16_t d) { XLWriteSInt16Box(s, a, b, c, d); }
void Box(XLStream* s, uint16_t a, uint16_t b, uint16_t c, uint16_t d) { XLWriteUInt16Box(s, a, b, c, d); }
void Box(XLStream* s, int32_t a, int32_t b, int32_t c, int32_t d) { XLWriteSInt32Box(s, a, b, c, d); }
void Box(XLStream* s, float a, float b, float c, float d) { XLWriteReal32Box(s, a, b, c, d); }

// Writes a point in the form of T under the given identifier. An operator's points share one T, so
// they all go out in one form.
template <class T>
void PointAttr(XLStream* s, T x, T y, uint8_t id) {
  XY(s, x, y);
  Id(s, id);
}

// Every box goes under aBoundingBox, whether for rectangles, ellipses, arcs, chords, pies, round
// rectangles or clip rectangles.
template <class T>
void BoxAttr(XLStream* s, T x1, T y1, T x2, T y2) {
  Box(s, x1, y1, x2, y2);
  Id(s, aBoundingBox);
}

// Writes box, start point, then end point. This is the shared head of chords, pies and arcs; the
// arc writer adds its direction byte before its operator.
template <class T>
void BoxEnds(XLStream* s, T x1, T y1, T x2, T y2, T sx, T sy, T ex, T ey) {
  BoxAttr(s, x1, y1, x2, y2);
  PointAttr(s, sx, sy, aStartPoint);
  PointAttr(s, ex, ey, aEndPoint);
}

// T and D are separate so the corner ellipse size can take its own form. The S16 and U16 writers
// pass unsigned 16-bit corners, the S32 drawing writer unsigned 32-bit corners and the S32 path
// writer signed 32-bit corners.
template <class T, class D>
void RoundRect(XLStream* s, T x1, T y1, T x2, T y2, D ex, D ey, uint8_t op) {
  BoxAttr(s, x1, y1, x2, y2);
  PointAttr(s, ex, ey, aEllipseDimension);
  Op(s, op);
}

// The three object kinds in one operator.
void Objects(XLStream* s, uint8_t text, uint8_t vector, uint8_t raster) {
  // Writes the text, vector and raster bytes in that order. Colour treatment, halftone, neutral
  // axis and adaptive halftoning put their operator after them.
  UByte(s, text, aTextObjects);
  UByte(s, vector, aVectorObjects);
  UByte(s, raster, aRasterObjects);
}

// The colour-source forms shared by SetBrushSource and SetPenSource.
struct Source {
  // Holds the operator and the attribute that marks a null source, so each helper body serves both
  // pen and brush.
  uint8_t op, nullId;
};
// The brush and pen pairs that every XLSetBrushSource and XLSetPenSource writer passes to the
// shared helpers.
constexpr Source kBrush{kSetBrushSource, aNullBrush};
constexpr Source kPen{kSetPenSource, aNullPen};

// Writes the gray level as a real or as a byte, each passed through unchanged.
void SourceGrayReal(XLStream* s, Source k, float g) { Real32(s, g, aGrayLevel), Op(s, k.op); }
void SourceGray(XLStream* s, Source k, uint8_t g) { UByte(s, g, aGrayLevel), Op(s, k.op); }
// The null attribute carries a zero byte as its value.
void SourceNull(XLStream* s, Source k) { UByte(s, 0, k.nullId), Op(s, k.op); }
void SourcePattern(XLStream* s, Source k, int16_t id) { SInt16(s, id, aPatternSelectID), Op(s, k.op); }
// Writes the new destination size first; SourcePattern then adds the pattern id and the operator.
void SourcePatternScaled(XLStream* s, Source k, uint16_t w, uint16_t h, int16_t id) {
  UInt16XY(s, w, h, aNewDestinationSize);
  SourcePattern(s, k, id);
}
void SourceRGBReal(XLStream* s, Source k, float r, float g, float b) {
  // Writes the three components as one three-element array under aRGBColor, as reals here and as
  // bytes in SourceRGB.
  const float rgb[3] = {r, g, b};
  Real32s(s, rgb, 3, aRGBColor);
  Op(s, k.op);
}
void SourceRGB(XLStream* s, Source k, uint8_t r, uint8_t g, uint8_t b) {
  const uint8_t rgb[3] = {r, g, b};
  UBytes(s, rgb, 3, aRGBColor);
  Op(s, k.op);
}
// Writes the depth, then n bytes of primaries, with n taken as given.
void SourcePrimary(XLStream* s, Source k, uint8_t depth, const uint8_t* p, uint32_t n) {
  UByte(s, depth, aPrimaryDepth);
  UBytes(s, p, n, aPrimaryArray);
  Op(s, k.op);
}

// BeginPage: the size part of each form, then the optional type and source.
void PageHead(XLStream* s, uint8_t orientation, uint8_t mediaSize) {
  // Every BeginPage form starts with orientation, then size. The typed forms then write the medium
  // type before the source.
  UByte(s, orientation, aOrientation);
  UByte(s, mediaSize, aMediaSize);
}
// A custom page writes its width and height as one real pair, followed by a units byte, where a
// standard page has only the size byte.
void PageHeadCustom(XLStream* s, uint8_t orientation, float w, float h, uint8_t units) {
  UByte(s, orientation, aOrientation);
  Real32XY(s, w, h, aCustomMediaSize);
  UByte(s, units, aCustomMediaSizeUnits);
}

// Colour mapping, then depth: the opening of both BeginImage and BeginRastPattern.
void ImageHead(XLStream* s, uint8_t mapping, uint8_t depth) {
  UByte(s, mapping, aColorMapping);
  UByte(s, depth, aColorDepth);
}

// The primary template has no body, so only the 16-bit and 32-bit specialisations below can be
// called. Each writes the start line and block height in its own width, then the compression byte.
template <class T>
void Block(XLStream* s, T start, T height, uint8_t compress);
template <>
void Block(XLStream* s, uint16_t start, uint16_t height, uint8_t compress) {
  UInt16(s, start, aStartLine);
  UInt16(s, height, aBlockHeight);
  UByte(s, compress, aCompressMode);
}
template <>
void Block(XLStream* s, uint32_t start, uint32_t height, uint8_t compress) {
  UInt32(s, start, aStartLine);
  UInt32(s, height, aBlockHeight);
  UByte(s, compress, aCompressMode);
}

// Font names go out as a byte array under aFontName. The font header, character, remove and select
// writers all use this.
void Name(XLStream* s, const uint8_t* name, uint32_t length) { UBytes(s, name, length, aFontName); }

// Spacing arrays of Text and TextPath.
bool AllBytes(const int16_t* values, uint32_t count) {
  // True when every value lies in 0 to 255. Because all_of holds on an empty range, a count of 0
  // also gives true.
  return std::all_of(values, values + count, [](int16_t v) { return v >= 0 && v <= 255; });
}
// With both arrays, each goes out as signed 16-bit. With one, it goes as bytes when every value
// fits, else as signed 16-bit, under that array's own identifier. With neither, nothing is
// written. Example: x = {12, 30} goes as two bytes; x = {12, 300} stays 16-bit.
void Spacing(XLStream* s, uint32_t count, const int16_t* x, const int16_t* y) {
  if (x != nullptr && y != nullptr) {
    XLWriteSInt16Array(s, x, count), Id(s, aXSpacingData);
    XLWriteSInt16Array(s, y, count), Id(s, aYSpacingData);
    return;
  }
  const int16_t* one = x != nullptr ? x : y;
  if (one == nullptr) return;
  // The byte writer reads the same storage as uint16_t. Every value is 0 to 255 here, so signed
  // and unsigned readings agree.
  if (AllBytes(one, count))
    XLWriteUByteArrayFrom16(s, reinterpret_cast<const uint16_t*>(one), count);
  else
    XLWriteSInt16Array(s, one, count);
  Id(s, x != nullptr ? aXSpacingData : aYSpacingData);
}

// The character codes go as bytes or 16-bit words by the size of C, decided at compile time. Then
// come the text data identifier, the spacing and the operator.
template <class C>
void TextOp(XLStream* s, const C* codes, uint32_t count, const int16_t* x, const int16_t* y, uint8_t op) {
  if constexpr (sizeof(C) == 1)
    XLWriteUByteArray(s, codes, count);
  else
    XLWriteUInt16Array(s, codes, count);
  Id(s, aTextData);
  Spacing(s, count, x, y);
  Op(s, op);
}

// Scan lines.
constexpr uint8_t kScanLineData = 0x03;
// Gives 0 when every value fits a byte, else 2; an empty list gives 0. The type sets whether each
// value takes one byte or two.
uint8_t PairType(const uint16_t* values, uint32_t valueCount) {
  return std::all_of(values, values + valueCount, [](uint16_t v) { return v <= 255; }) ? 0 : 2;
}
// The bytes of one line after the leading data byte: 7 for the head (x, y and count as 16-bit
// words, plus the type byte), then 2 per pair for type 0 or 4 otherwise. Example: 3 pairs of type
// 0 take 7 + 6 = 13.
uint32_t LineBytes(uint8_t pairType, uint32_t pairCount) { return 7 + (pairType == 0 ? 2 : 4) * pairCount; }

// Writes x before y, although the public scan-line writers take y first.
void LineHead(XLStream* s, uint16_t x, uint16_t y, uint16_t n, uint8_t type) {
  XLWriteRawUInt16(s, x);
  XLWriteRawUInt16(s, y);
  XLWriteRawUInt16(s, n);
  XLWriteRawByte(s, type);
}
// Type 0 narrows each word to a byte, which PairType allows only when all fit. Any other type
// writes whole words.
void LineValues(XLStream* s, const uint16_t* values, uint32_t valueCount, uint8_t type) {
  if (type == 0)
    XLWriteRawBytesFrom16(s, values, valueCount);
  else
    XLWriteRawUInt16Array(s, values, valueCount);
}

// The buffer's words.
enum : uint32_t { wCapacity, wNext, wFirst, wBytes, wLines, wData };
// Buffers shorter than this are not used: Init sets their capacity word to 0, and Flush and
// Buffered then do nothing. The first words hold capacity, next free word, first line, embedded
// byte count and line count; lines start at word wData.
constexpr uint32_t kMinScanBuffer = 10;

// The VUExtension rows of the table-driven vendor-unique form and their kind.
struct VendorRow {
  // The extension value written under aVUExtension for the row.
  uint32_t extension;
  // Sets which values XLVendorUniqueTable writes; a lower kind writes more of them.
  uint8_t kind;
};
// Indexed by the caller's row; XLVendorUniqueTable rejects any row at or past kXLVendorTableRows.
constexpr VendorRow kVendorRows[kXLVendorTableRows] = {
    {0x7176301B, 5}, {0x7176301C, 5}, {0x7176301D, 5}, {0x7176301E, 5}, {0x71763001, 4}, {0x71763002, 4},
    {0x71763003, 4}, {0x71763004, 4}, {0x71763005, 4}, {0x71763006, 4}, {0x71763007, 4}, {0x71763008, 4},
    {0x71763009, 3}, {0x7176300A, 2}, {0x7176300B, 3}, {0x7176300C, 1}, {0x7176300D, 2}, {0x7176300E, 1},
    {0x7176300F, 1}, {0x71763010, 3}, {0x71763011, 3}, {0x71763012, 3}, {0x71763013, 3}, {0x71763014, 3},
    {0x71763015, 3}, {0x71763016, 3}, {0x71763017, 3}, {0x71763018, 3}, {0x71763019, 3}, {0x7176301A, 5}};

}  // namespace

// Session, page and data source.

void XLBeginSession(XLStream* s, uint16_t ux, uint16_t uy, uint8_t measure) {
  // Writes units per measure as one pair, then the measure byte, then the operator.
  UInt16XY(s, ux, uy, aUnitsPerMeasure);
  UByte(s, measure, aMeasure);
  Op(s, kBeginSession);
}
// The same, with the error report byte before the operator.
void XLBeginSession(XLStream* s, uint16_t ux, uint16_t uy, uint8_t measure, uint8_t errorReport) {
  UInt16XY(s, ux, uy, aUnitsPerMeasure);
  UByte(s, measure, aMeasure);
  UByte(s, errorReport, aErrorReport);
  Op(s, kBeginSession);
}
void XLEndSession(XLStream* s) { Op(s, kEndSession); }

// Writes the standard-size head with no medium source.
void XLBeginPage(XLStream* s, uint8_t orientation, uint8_t mediaSize) {
  PageHead(s, orientation, mediaSize);
  Op(s, kBeginPage);
}
// Writes the medium source after the size.
void XLBeginPage(XLStream* s, uint8_t orientation, uint8_t mediaSize, uint8_t source) {
  PageHead(s, orientation, mediaSize);
  UByte(s, source, aMediaSource);
  Op(s, kBeginPage);
}
// Puts the medium type bytes between the size and the source; both typed forms always write a
// source.
void XLBeginPageTyped(XLStream* s, uint8_t orientation, uint8_t mediaSize, const uint8_t* type, uint32_t typeLength,
                      uint8_t source) {
  PageHead(s, orientation, mediaSize);
  UBytes(s, type, typeLength, aMediaType);
  UByte(s, source, aMediaSource);
  Op(s, kBeginPage);
}
// Writes the custom size and units with no medium source.
void XLBeginPageCustom(XLStream* s, uint8_t orientation, float w, float h, uint8_t units) {
  PageHeadCustom(s, orientation, w, h, units);
  Op(s, kBeginPage);
}
void XLBeginPageCustom(XLStream* s, uint8_t orientation, float w, float h, uint8_t units, uint8_t source) {
  PageHeadCustom(s, orientation, w, h, units);
  UByte(s, source, aMediaSource);
  Op(s, kBeginPage);
}
// The custom-size form of the typed page: size and units, then medium type, then source.
void XLBeginPageCustomTyped(XLStream* s, uint8_t orientation, float w, float h, uint8_t units, const uint8_t* type,
                            uint32_t typeLength, uint8_t source) {
  PageHeadCustom(s, orientation, w, h, units);
  UBytes(s, type, typeLength, aMediaType);
  UByte(s, source, aMediaSource);
  Op(s, kBeginPage);
}

void XLEndPage(XLStream* s) { Op(s, kEndPage); }
// The copy count goes as a 16-bit value before EndPage; the source form below adds the source byte
// after it.
void XLEndPageCopies(XLStream* s, uint16_t copies) { UInt16(s, copies, aPageCopies), Op(s, kEndPage); }
void XLEndPageCopiesSource(XLStream* s, uint16_t copies, uint8_t source) {
  UInt16(s, copies, aPageCopies);
  UByte(s, source, aMediaSource);
  Op(s, kEndPage);
}
void XLEndPageSource(XLStream* s, uint8_t source) { UByte(s, source, aMediaSource), Op(s, kEndPage); }

// Writes the source type alone, or followed by the data organisation byte in the overload below.
void XLOpenDataSource(XLStream* s, uint8_t type) { UByte(s, type, aSourceType), Op(s, kOpenDataSource); }
void XLOpenDataSource(XLStream* s, uint8_t type, uint8_t org) {
  UByte(s, type, aSourceType);
  UByte(s, org, aDataOrg);
  Op(s, kOpenDataSource);
}
void XLCloseDataSource(XLStream* s) { Op(s, kCloseDataSource); }
// Comment and EchoComment share aCommentData; only the operator differs.
void XLComment(XLStream* s, const uint8_t* d, uint32_t n) { UBytes(s, d, n, aCommentData), Op(s, kComment); }
void XLEchoComment(XLStream* s, const uint8_t* d, uint32_t n) { UBytes(s, d, n, aCommentData), Op(s, kEchoComment); }
void XLQuery(XLStream* s, const uint8_t* key, uint32_t n) { UBytes(s, key, n, aQueryKey), Op(s, kQuery); }
// Here the operator comes first and the data follows as embedded bytes, unlike the attribute-first
// writers.
void XLPassThrough(XLStream* s, const uint8_t* d, uint32_t n) {
  Op(s, kPassThrough);
  XLWriteEmbeddedBytes(s, d, n);
}
// Writes the stream name as a byte array before BeginStream.
void XLBeginStream(XLStream* s, const uint8_t* name, uint32_t n) {
  UBytes(s, name, n, aStreamName);
  Op(s, kBeginStream);
}
void XLReadStream(XLStream* s, uint32_t n) { UInt32(s, n, aStreamDataLength), Op(s, kReadStream); }
void XLEndStream(XLStream* s) { Op(s, kEndStream); }
// ExecStream and RemoveStream take their value under aStreamDataLength, as ReadStream does.
void XLExecStream(XLStream* s, uint32_t n) { UInt32(s, n, aStreamDataLength), Op(s, kExecStream); }
void XLRemoveStream(XLStream* s, uint32_t n) { UInt32(s, n, aStreamDataLength), Op(s, kRemoveStream); }

// Vendor-unique settings.

void XLVendorUnique(XLStream* s, uint32_t extension) { UInt32(s, extension, aVUExtension), Op(s, kVendorUnique); }
// Uses a fixed extension and one byte under VUAttr1.
void XLVendorUniqueByte(XLStream* s, uint8_t v1) {
  UInt32(s, 0x71762002, aVUExtension);
  UByte(s, v1, VUAttr(1));
  Op(s, kVendorUnique);
}
// Uses a fixed extension and two bytes under VUAttr1 and VUAttr2.
void XLVendorUniqueTwoBytes(XLStream* s, uint8_t v1, uint8_t v2) {
  UInt32(s, 0x71762001, aVUExtension);
  UByte(s, v1, VUAttr(1));
  UByte(s, v2, VUAttr(2));
  Op(s, kVendorUnique);
}
// Uses the caller's extension, a byte under VUAttr1 and a 16-bit word under VUAttr2.
void XLVendorUniqueByteWord(XLStream* s, uint32_t extension, uint8_t v1, uint16_t v2) {
  UInt32(s, extension, aVUExtension);
  UByte(s, v1, VUAttr(1));
  UInt16(s, v2, VUAttr(2));
  Op(s, kVendorUnique);
}
// Writes v2 before v1. The length attribute is 0 when data is null. The raw bytes follow the
// operator rather than preceding it.
void XLVendorUniqueData(XLStream* s, uint8_t v2, uint16_t v1, const uint8_t* data, uint32_t length) {
  UInt32(s, 0x71761003, aVUExtension);
  UByte(s, v2, VUAttr(2));
  UInt16(s, v1, VUAttr(1));
  UInt32(s, data != nullptr ? length : 0, aVUDataLength);
  Op(s, kVendorUnique);
  XLWriteRawBytes(s, data, length);
}
// A row past the table returns false and writes nothing. Otherwise it writes the extension, then
// by kind: below 5 adds value5 (32-bit); below 4 adds value4 to value1 (16-bit); below 3 adds
// value6 (byte); below 2 adds value8 and value7 (reals); exactly 2 adds value9. Example: kind 2
// writes value5, value4 to value1, value6, value9.
bool XLVendorUniqueTable(XLStream* s, uint32_t row, const XLVendorValues& v) {
  if (row >= kXLVendorTableRows) return false;
  const VendorRow& entry = kVendorRows[row];
  UInt32(s, entry.extension, aVUExtension);
  if (entry.kind < 5) UInt32(s, v.value5, VUAttr(5));
  if (entry.kind < 4) {
    UInt16(s, v.value4, VUAttr(4));
    UInt16(s, v.value3, VUAttr(3));
    UInt16(s, v.value2, VUAttr(2));
    UInt16(s, v.value1, VUAttr(1));
  }
  if (entry.kind < 3) UByte(s, v.value6, VUAttr(6));
  if (entry.kind < 2) {
    Real32(s, v.value8, VUAttr(8));
    Real32(s, v.value7, VUAttr(7));
  }
  if (entry.kind == 2) UInt16(s, v.value9, VUAttr(9));
  Op(s, kVendorUnique);
  return true;
}

// Graphics state.

void XLPushGS(XLStream* s) { Op(s, kPushGS); }
// PushGS and PopGS carry no attributes, nor do SetPageDefaultCTM, SetClipToPage and SetPathToClip.
void XLPopGS(XLStream* s) { Op(s, kPopGS); }
void XLSetPageDefaultCTM(XLStream* s) { Op(s, kSetPageDefaultCTM); }
void XLSetClipToPage(XLStream* s) { Op(s, kSetClipToPage); }
void XLSetPathToClip(XLStream* s) { Op(s, kSetPathToClip); }

// Each brush writer calls a shared Source helper with kBrush; the pen writers below mirror them
// with kPen.
void XLSetBrushSourceGrayReal(XLStream* s, float g) { SourceGrayReal(s, kBrush, g); }
void XLSetBrushSourceGray(XLStream* s, uint8_t g) { SourceGray(s, kBrush, g); }
void XLSetBrushSourceNull(XLStream* s) { SourceNull(s, kBrush); }
void XLSetBrushSourcePattern(XLStream* s, int16_t id) { SourcePattern(s, kBrush, id); }
void XLSetBrushSourcePatternScaled(XLStream* s, uint16_t w, uint16_t h, int16_t id) {
  SourcePatternScaled(s, kBrush, w, h, id);
}
void XLSetBrushSourceRGBReal(XLStream* s, float r, float g, float b) { SourceRGBReal(s, kBrush, r, g, b); }
void XLSetBrushSourceRGB(XLStream* s, uint8_t r, uint8_t g, uint8_t b) { SourceRGB(s, kBrush, r, g, b); }
void XLSetBrushSourcePrimary(XLStream* s, uint8_t depth, const uint8_t* p, uint32_t n) {
  SourcePrimary(s, kBrush, depth, p, n);
}
void XLSetPenSourceGrayReal(XLStream* s, float g) { SourceGrayReal(s, kPen, g); }
void XLSetPenSourceGray(XLStream* s, uint8_t g) { SourceGray(s, kPen, g); }
void XLSetPenSourceNull(XLStream* s) { SourceNull(s, kPen); }
void XLSetPenSourcePattern(XLStream* s, int16_t id) { SourcePattern(s, kPen, id); }
void XLSetPenSourcePatternScaled(XLStream* s, uint16_t w, uint16_t h, int16_t id) {
  SourcePatternScaled(s, kPen, w, h, id);
}
void XLSetPenSourceRGBReal(XLStream* s, float r, float g, float b) { SourceRGBReal(s, kPen, r, g, b); }
void XLSetPenSourceRGB(XLStream* s, uint8_t r, uint8_t g, uint8_t b) { SourceRGB(s, kPen, r, g, b); }
void XLSetPenSourcePrimary(XLStream* s, uint8_t depth, const uint8_t* p, uint32_t n) {
  SourcePrimary(s, kPen, depth, p, n);
}

// Writes the space byte alone. The palette form below adds depth and n palette bytes, with n taken
// as given.
void XLSetColorSpace(XLStream* s, uint8_t space) { UByte(s, space, aColorSpace), Op(s, kSetColorSpace); }
void XLSetColorSpacePalette(XLStream* s, uint8_t space, uint8_t depth, const uint8_t* palette, uint32_t n) {
  UByte(s, space, aColorSpace);
  UByte(s, depth, aPaletteDepth);
  UBytes(s, palette, n, aPaletteData);
  Op(s, kSetColorSpace);
}
// Writes six chromaticities, two white-point values, six min/max values and six gamma/gain values,
// each as a real array of exactly that length. The caller's arrays must hold that many.
void XLSetColorimetricColorSpace(XLStream* s, uint8_t space, const float chromaticities[6],
                                 const float whitePoint[2], const float minMax[6], const float gammaGain[6]) {
  UByte(s, space, aColorimetricColorSpace);
  Real32s(s, chromaticities, 6, aXYChromaticities);
  Real32s(s, whitePoint, 2, aWhiteReferencePoint);
  Real32s(s, minMax, 6, aCRGBMinMax);
  Real32s(s, gammaGain, 6, aGammaGain);
  Op(s, kSetColorSpace);
}
// Writes the five reals under the five identifiers after aColorSpaceCodes. A null array writes
// five zeros.
void XLSetColorSpaceCodes(XLStream* s, uint8_t value16, const float values[5]) {
  UByte(s, value16, aColorSpaceCodes);
  for (int i = 0; i < 5; ++i) {
    const float value = values != nullptr ? values[i] : 0.0f;
    Real32(s, value, static_cast<uint8_t>(aColorSpaceCodes + 1 + i));
  }
  Op(s, kSetColorSpace);
}
// Writes one treatment for all objects; the Objects form gives one per object kind.
void XLSetColorTreatment(XLStream* s, uint8_t t) { UByte(s, t, aColorTreatment), Op(s, kSetColorTreatment); }
void XLSetColorTreatmentObjects(XLStream* s, uint8_t t, uint8_t v, uint8_t r) {
  Objects(s, t, v, r);
  Op(s, kSetColorTreatment);
}
// Writes the device matrix byte. The other forms give per-object bytes, or a dither matrix with
// size, depth and data type, each optionally ending with a dither origin.
void XLSetHalftoneMethod(XLStream* s, uint8_t m) { UByte(s, m, aDeviceMatrix), Op(s, kSetHalftoneMethod); }
void XLSetHalftoneMethodObjects(XLStream* s, uint8_t t, uint8_t v, uint8_t r) {
  Objects(s, t, v, r);
  Op(s, kSetHalftoneMethod);
}
void XLSetHalftoneMethodObjects(XLStream* s, uint8_t t, uint8_t v, uint8_t r, uint16_t ox, uint16_t oy) {
  Objects(s, t, v, r);
  UInt16XY(s, ox, oy, aDitherOrigin);
  Op(s, kSetHalftoneMethod);
}
void XLSetHalftoneMethodMatrix(XLStream* s, uint16_t w, uint16_t h, uint8_t depth, uint8_t type) {
  UInt16XY(s, w, h, aDitherMatrixSize);
  UByte(s, depth, aDitherMatrixDepth);
  UByte(s, type, aDitherMatrixDataType);
  Op(s, kSetHalftoneMethod);
}
void XLSetHalftoneMethodMatrix(XLStream* s, uint16_t w, uint16_t h, uint8_t depth, uint8_t type, uint16_t ox,
                               uint16_t oy) {
  UInt16XY(s, w, h, aDitherMatrixSize);
  UByte(s, depth, aDitherMatrixDepth);
  UByte(s, type, aDitherMatrixDataType);
  UInt16XY(s, ox, oy, aDitherOrigin);
  Op(s, kSetHalftoneMethod);
}
// The neutral axis writers take all three kinds, one kind, or one value for all object types.
void XLSetNeutralAxisObjects(XLStream* s, uint8_t t, uint8_t v, uint8_t r) {
  Objects(s, t, v, r);
  Op(s, kSetNeutralAxis);
}
void XLSetNeutralAxisText(XLStream* s, uint8_t t) { UByte(s, t, aTextObjects), Op(s, kSetNeutralAxis); }
void XLSetNeutralAxisVector(XLStream* s, uint8_t v) { UByte(s, v, aVectorObjects), Op(s, kSetNeutralAxis); }
void XLSetNeutralAxisRaster(XLStream* s, uint8_t r) { UByte(s, r, aRasterObjects), Op(s, kSetNeutralAxis); }
void XLSetNeutralAxisAll(XLStream* s, uint8_t a) { UByte(s, a, aAllObjectTypes), Op(s, kSetNeutralAxis); }
// Colour trapping and the all-objects adaptive halftoning both take a single aAllObjectTypes byte.
void XLSetColorTrapping(XLStream* s, uint8_t a) { UByte(s, a, aAllObjectTypes), Op(s, kSetColorTrapping); }
void XLSetAdaptiveHalftoningObjects(XLStream* s, uint8_t t, uint8_t v, uint8_t r) {
  Objects(s, t, v, r);
  Op(s, kSetAdaptiveHalftoning);
}
void XLSetAdaptiveHalftoningAll(XLStream* s, uint8_t a) {
  UByte(s, a, aAllObjectTypes);
  Op(s, kSetAdaptiveHalftoning);
}
// Writes the ternary raster operation as one byte under aROP3.
void XLSetROP(XLStream* s, uint8_t rop) { UByte(s, rop, aROP3), Op(s, kSetROP); }
// Source and pattern transparency share aTxMode; only the operator says which mode is set.
void XLSetSourceTxMode(XLStream* s, uint8_t m) { UByte(s, m, aTxMode), Op(s, kSetSourceTxMode); }
void XLSetPatternTxMode(XLStream* s, uint8_t m) { UByte(s, m, aTxMode), Op(s, kSetPatternTxMode); }
void XLSetFillMode(XLStream* s, uint8_t m) { UByte(s, m, aFillMode), Op(s, kSetFillMode); }
void XLSetLineCap(XLStream* s, uint8_t c) { UByte(s, c, aLineCapStyle), Op(s, kSetLineCap); }
void XLSetLineJoin(XLStream* s, uint8_t j) { UByte(s, j, aLineJoinStyle), Op(s, kSetLineJoin); }
// Miter limit and pen width each come as a 16-bit or a real form.
void XLSetMiterLimit(XLStream* s, uint16_t l) { UInt16(s, l, aMiterLength), Op(s, kSetMiterLimit); }
void XLSetMiterLimitReal(XLStream* s, float l) { Real32(s, l, aMiterLength), Op(s, kSetMiterLimit); }
void XLSetPenWidth(XLStream* s, uint16_t w) { UInt16(s, w, aPenWidth), Op(s, kSetPenWidth); }
void XLSetPenWidthReal(XLStream* s, float w) { Real32(s, w, aPenWidth), Op(s, kSetPenWidth); }
// Writes the dash lengths as 16-bit words; the offset form adds aDashOffset after the array.
void XLSetLineDash(XLStream* s, const uint16_t* d, uint32_t n) {
  XLWriteUInt16Array(s, d, n), Id(s, aLineDashStyle);
  Op(s, kSetLineDash);
}
void XLSetLineDashOffset(XLStream* s, const uint16_t* d, uint32_t n, uint16_t offset) {
  XLWriteUInt16Array(s, d, n), Id(s, aLineDashStyle);
  UInt16(s, offset, aDashOffset);
  Op(s, kSetLineDash);
}
// A solid line is the SolidLine attribute with a zero byte, sent with the same operator as a dash.
void XLSetLineDashSolid(XLStream* s) { UByte(s, 0, aSolidLine), Op(s, kSetLineDash); }
// Replace and intersect both take the region byte; only the operator differs.
void XLSetClipReplace(XLStream* s, uint8_t r) { UByte(s, r, aClipRegion), Op(s, kSetClipReplace); }
void XLSetClipIntersect(XLStream* s, uint8_t r) { UByte(s, r, aClipRegion), Op(s, kSetClipIntersect); }
void XLSetClipMode(XLStream* s, uint8_t m) { UByte(s, m, aClipMode), Op(s, kSetClipMode); }
// Writes the measure byte and real units per measure under the SetCursor operator.
void XLSetCursorMeasure(XLStream* s, uint8_t measure, float ux, float uy) {
  UByte(s, measure, aMeasure);
  Real32XY(s, ux, uy, aUnitsPerMeasure);
  Op(s, kSetCursor);
}
// Writes the page angle as signed 16-bit or real, and the page scale as a real pair.
void XLSetPageRotation(XLStream* s, int16_t a) { SInt16(s, a, aPageAngle), Op(s, kSetPageRotation); }
void XLSetPageRotationReal(XLStream* s, float a) { Real32(s, a, aPageAngle), Op(s, kSetPageRotation); }
void XLSetPageScale(XLStream* s, float x, float y) { Real32XY(s, x, y, aPageScale), Op(s, kSetPageScale); }

// Geometry in the four coordinate forms.

#define XL_DEFINE_CLIP_RECT(Name, Sfx, T)                                   \
  void XL##Name##Sfx(XLStream* s, T x1, T y1, T x2, T y2, uint8_t region) { \
    BoxAttr(s, x1, y1, x2, y2);                                             \
    UByte(s, region, aClipRegion);                                          \
    Op(s, kSetClipRectangle);                                               \
  }
// Each macro defines one writer named XL, then the operator name, then the form suffix, with
// coordinates of type T.
#define XL_DEFINE_POINT(Name, Sfx, T, id, op) \
  void XL##Name##Sfx(XLStream* s, T x, T y) { PointAttr(s, x, y, id), Op(s, op); }
#define XL_DEFINE_BOX(Name, Sfx, T, op) \
  void XL##Name##Sfx(XLStream* s, T x1, T y1, T x2, T y2) { BoxAttr(s, x1, y1, x2, y2), Op(s, op); }
#define XL_DEFINE_BOX_ENDS(Name, Sfx, T, op)                                                         \
  void XL##Name##Sfx(XLStream* s, T x1, T y1, T x2, T y2, T sx, T sy, T ex, T ey) {                 \
    BoxEnds(s, x1, y1, x2, y2, sx, sy, ex, ey);                                                      \
    Op(s, op);                                                                                       \
  }
#define XL_DEFINE_ARC(Name, Sfx, T)                                                                  \
  void XL##Name##Sfx(XLStream* s, T x1, T y1, T x2, T y2, T sx, T sy, T ex, T ey, uint8_t direction) { \
    BoxEnds(s, x1, y1, x2, y2, sx, sy, ex, ey);                                                      \
    UByte(s, direction, aArcDirection);                                                              \
    Op(s, kArcPath);                                                                                 \
  }
// Writes two control points, then the end point, each as a point attribute in form T.
#define XL_DEFINE_BEZIER(Name, Sfx, T, op)                                       \
  void XL##Name##Sfx(XLStream* s, T c1x, T c1y, T c2x, T c2y, T ex, T ey) {      \
    PointAttr(s, c1x, c1y, aControlPoint1);                                      \
    PointAttr(s, c2x, c2y, aControlPoint2);                                      \
    PointAttr(s, ex, ey, aEndPoint);                                             \
    Op(s, op);                                                                   \
  }

// Binds the operator code (and attribute) of each geometry writer.
#define XL_FORMS_WITH(W, Name, ...)  \
  W(Name, S16, int16_t, __VA_ARGS__) \
  W(Name, U16, uint16_t, __VA_ARGS__) \
  W(Name, S32, int32_t, __VA_ARGS__) \
  W(Name, R32, float, __VA_ARGS__)

// Each clip-rectangle writer puts the bounding box, then the region byte, then SetClipRectangle.
XL_IN_FOUR_FORMS(XL_DEFINE_CLIP_RECT, SetClipRectangle)
XL_FORMS_WITH(XL_DEFINE_POINT, SetCursor, aPoint, kSetCursor)
XL_FORMS_WITH(XL_DEFINE_POINT, SetCursorRel, aPoint, kSetCursorRel)
XL_FORMS_WITH(XL_DEFINE_POINT, SetPageOrigin, aPageOrigin, kSetPageOrigin)
XL_FORMS_WITH(XL_DEFINE_POINT, LinePath, aEndPoint, kLinePath)
XL_FORMS_WITH(XL_DEFINE_POINT, LineRelPath, aEndPoint, kLineRelPath)
XL_IN_FOUR_FORMS(XL_DEFINE_ARC, ArcPath)
XL_FORMS_WITH(XL_DEFINE_BOX_ENDS, Chord, kChord)
XL_FORMS_WITH(XL_DEFINE_BOX_ENDS, ChordPath, kChordPath)
XL_FORMS_WITH(XL_DEFINE_BOX_ENDS, Pie, kPie)
XL_FORMS_WITH(XL_DEFINE_BOX_ENDS, PiePath, kPiePath)
XL_FORMS_WITH(XL_DEFINE_BOX, Ellipse, kEllipse)
XL_FORMS_WITH(XL_DEFINE_BOX, EllipsePath, kEllipsePath)
XL_FORMS_WITH(XL_DEFINE_BOX, Rectangle, kRectangle)
XL_FORMS_WITH(XL_DEFINE_BOX, RectanglePath, kRectanglePath)
XL_FORMS_WITH(XL_DEFINE_BEZIER, BezierPath, kBezierPath)
XL_FORMS_WITH(XL_DEFINE_BEZIER, BezierRelPath, kBezierRelPath)

void XLRoundRectangleS16(XLStream* s, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t ex, uint16_t ey) {
  // The corner size is unsigned in both 16-bit forms, so here the box is a signed pair but the
  // ellipse dimension an unsigned pair.
  RoundRect(s, x1, y1, x2, y2, ex, ey, kRoundRectangle);
}
void XLRoundRectangleU16(XLStream* s, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint16_t ex, uint16_t ey) {
  RoundRect(s, x1, y1, x2, y2, ex, ey, kRoundRectangle);
}
void XLRoundRectangleS32(XLStream* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t ex, uint32_t ey) {
  // The drawing form takes unsigned 32-bit corners; the S32 path form below takes signed ones.
  RoundRect(s, x1, y1, x2, y2, ex, ey, kRoundRectangle);
}
void XLRoundRectangleR32(XLStream* s, float x1, float y1, float x2, float y2, float ex, float ey) {
  RoundRect(s, x1, y1, x2, y2, ex, ey, kRoundRectangle);
}
void XLRoundRectanglePathS16(XLStream* s, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t ex,
                             uint16_t ey) {
  RoundRect(s, x1, y1, x2, y2, ex, ey, kRoundRectanglePath);
}
void XLRoundRectanglePathU16(XLStream* s, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint16_t ex,
                             uint16_t ey) {
  RoundRect(s, x1, y1, x2, y2, ex, ey, kRoundRectanglePath);
}
void XLRoundRectanglePathS32(XLStream* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ex, int32_t ey) {
  RoundRect(s, x1, y1, x2, y2, ex, ey, kRoundRectanglePath);
}
void XLRoundRectanglePathR32(XLStream* s, float x1, float y1, float x2, float y2, float ex, float ey) {
  RoundRect(s, x1, y1, x2, y2, ex, ey, kRoundRectanglePath);
}

// NewPath, CloseSubPath and PaintPath carry no attributes.
void XLNewPath(XLStream* s) { Op(s, kNewPath); }
void XLCloseSubPath(XLStream* s) { Op(s, kCloseSubPath); }
void XLPaintPath(XLStream* s) { Op(s, kPaintPath); }

// Writes only the count and point type before the operator, and no points.
static void PointList(XLStream* s, uint16_t n, uint8_t type, uint8_t op) {
  UInt16(s, n, aNumberOfPoints);
  UByte(s, type, aPointType);
  Op(s, op);
}
void XLLinePathPoints(XLStream* s, uint16_t n, uint8_t type) { PointList(s, n, type, kLinePath); }
void XLLineRelPathPoints(XLStream* s, uint16_t n, uint8_t type) { PointList(s, n, type, kLineRelPath); }
void XLBezierPathPoints(XLStream* s, uint16_t n, uint8_t type) { PointList(s, n, type, kBezierPath); }
void XLBezierRelPathPoints(XLStream* s, uint16_t n, uint8_t type) { PointList(s, n, type, kBezierRelPath); }

// Images, patterns and scan lines.

void XLBeginImage(XLStream* s, uint8_t mapping, uint8_t depth, uint16_t sw, uint16_t sh, uint16_t dw, uint16_t dh) {
  ImageHead(s, mapping, depth);
  UInt16(s, sw, aSourceWidth);
  UInt16(s, sh, aSourceHeight);
  UInt16XY(s, dw, dh, aDestinationSize);
  Op(s, kBeginImage);
}
// The source size goes as 32-bit values, while the destination stays a 16-bit pair.
void XLBeginImage32(XLStream* s, uint8_t mapping, uint8_t depth, uint32_t sw, uint32_t sh, uint16_t dw,
                    uint16_t dh) {
  ImageHead(s, mapping, depth);
  UInt32(s, sw, aSourceWidth);
  UInt32(s, sh, aSourceHeight);
  UInt16XY(s, dw, dh, aDestinationSize);
  Op(s, kBeginImage);
}
void XLReadImage(XLStream* s, uint16_t start, uint16_t height, uint8_t compress) {
  Block(s, start, height, compress);
  Op(s, kReadImage);
}
void XLReadImage32(XLStream* s, uint32_t start, uint32_t height, uint8_t compress) {
  Block(s, start, height, compress);
  Op(s, kReadImage);
}
// Writes a 32-bit block followed by the row padding multiple.
void XLReadImagePadded(XLStream* s, uint32_t start, uint32_t height, uint8_t compress, uint8_t pad) {
  Block(s, start, height, compress);
  UByte(s, pad, aPadBytesMultiple);
  Op(s, kReadImage);
}
void XLEndImage(XLStream* s) { Op(s, kEndImage); }
// The 16-bit form writes a persistence byte after the pattern id.
void XLBeginRastPattern(XLStream* s, uint8_t mapping, uint8_t depth, uint16_t sw, uint16_t sh, uint16_t dw,
                        uint16_t dh, int16_t id, uint8_t persistence) {
  ImageHead(s, mapping, depth);
  UInt16(s, sw, aSourceWidth);
  UInt16(s, sh, aSourceHeight);
  UInt16XY(s, dw, dh, aDestinationSize);
  SInt16(s, id, aPatternDefineID);
  UByte(s, persistence, aPatternPersistence);
  Op(s, kBeginRastPattern);
}
// This form writes no persistence and gives the destination as a 32-bit pair.
void XLBeginRastPattern32(XLStream* s, uint8_t mapping, uint8_t depth, uint32_t sw, uint32_t sh, uint32_t dw,
                          uint32_t dh, int16_t id) {
  ImageHead(s, mapping, depth);
  UInt32(s, sw, aSourceWidth);
  UInt32(s, sh, aSourceHeight);
  XY(s, dw, dh), Id(s, aDestinationSize);
  SInt16(s, id, aPatternDefineID);
  Op(s, kBeginRastPattern);
}
void XLReadRastPattern(XLStream* s, uint16_t start, uint16_t height, uint8_t compress) {
  Block(s, start, height, compress);
  Op(s, kReadRastPattern);
}
void XLReadRastPattern32(XLStream* s, uint32_t start, uint32_t height, uint8_t compress) {
  Block(s, start, height, compress);
  Op(s, kReadRastPattern);
}
void XLEndRastPattern(XLStream* s) { Op(s, kEndRastPattern); }
void XLBeginScan(XLStream* s) { Op(s, kBeginScan); }
void XLEndScan(XLStream* s) { Op(s, kEndScan); }

// Null values are sent as zero pairs. The embedded length is 1 for the data byte plus LineBytes.
// Example: 2 pairs with every value at most 255 take type 0 and a length of 1 + 7 + 4 = 12.
void XLScanLineRel(XLStream* s, uint16_t y, uint16_t x, const uint16_t* values, uint16_t pairs) {
  const uint32_t valueCount = values != nullptr ? 2u * pairs : 0u;
  if (valueCount == 0) pairs = 0;
  const uint8_t type = PairType(values, valueCount);
  Op(s, kScanLineRel);
  XLWriteEmbeddedLength(s, 1 + LineBytes(type, pairs));
  XLWriteRawByte(s, kScanLineData);
  LineHead(s, x, y, pairs, type);
  LineValues(s, values, valueCount, type);
}

// Writes only the head, with a length that already counts the values as type 2. Exactly 4 × pairs
// value bytes must follow on the stream.
void XLScanLineRelHeader(XLStream* s, uint16_t y, uint16_t x, uint16_t pairs) {
  Op(s, kScanLineRel);
  XLWriteEmbeddedLength(s, 1 + LineBytes(2, pairs));
  XLWriteRawByte(s, kScanLineData);
  LineHead(s, x, y, pairs, 2);
}

// Null buffers are left alone. Capacity is capped at 0xFFFF because it is stored in one word. The
// byte count starts at 1 for the data byte Flush writes before the lines. Example: capacity 100
// gives words 100, 5, 5, 1, 0.
void XLScanLineBufferInit(uint16_t* buffer, uint32_t capacity) {
  if (buffer == nullptr) return;
  if (capacity < kMinScanBuffer) {
    // Capacity 0 marks the buffer unused; this is written only when capacity is at least 1, so the
    // word exists.
    if (capacity > wCapacity) buffer[wCapacity] = 0;
    return;
  }
  buffer[wCapacity] = static_cast<uint16_t>(std::min<uint32_t>(capacity, 0xFFFF));
  buffer[wNext] = wData;
  buffer[wFirst] = wData;
  buffer[wBytes] = 1;  // the 0x03 byte
  buffer[wLines] = 0;
}

// Writes nothing for a null, unused or empty buffer. Otherwise it writes BeginScan, a line count
// only when above one, one ScanLineRel with the stored byte count and the data byte, then each
// line's head and values. The buffer is reset before EndScan.
void XLScanLineBufferFlush(XLStream* s, uint16_t* buffer) {
  if (buffer == nullptr || buffer[wCapacity] < kMinScanBuffer || buffer[wLines] == 0) return;
  XLBeginScan(s);
  if (buffer[wLines] > 1) UInt16(s, buffer[wLines], aNumberOfScanLines);
  Op(s, kScanLineRel);
  XLWriteEmbeddedLength(s, buffer[wBytes]);
  XLWriteRawByte(s, kScanLineData);
  // Each stored line is x, y, pair count, type, then 2 × pairs values.
  uint32_t at = buffer[wFirst];
  for (uint32_t line = 0; line < buffer[wLines]; ++line) {
    // Stored lines end at the next free word; never read past it.
    if (at + 4 > buffer[wNext] || at + 4 + 2u * buffer[at + 2] > buffer[wNext]) break;
    const uint16_t pairs = buffer[at + 2];
    const uint8_t type = static_cast<uint8_t>(buffer[at + 3]);
    LineHead(s, buffer[at], buffer[at + 1], pairs, type);
    LineValues(s, buffer + at + 4, 2u * pairs, type);
    // Example: a line with 3 pairs takes 4 + 6 = 10 words, so the next line starts 10 words later.
    at += 4 + 2u * pairs;
  }
  // Re-initialising with its own capacity empties the buffer and keeps the capacity.
  XLScanLineBufferInit(buffer, buffer[wCapacity]);
  XLEndScan(s);
}

void XLScanLineBuffered(XLStream* s, uint16_t y, uint16_t x, const uint16_t* values, uint16_t pairs,
                        uint16_t* buffer) {
  // A null or unused buffer writes nothing.
  if (buffer == nullptr || buffer[wCapacity] < kMinScanBuffer) return;
  if (values == nullptr) pairs = 0;
  // words is the line's size in the buffer: 4 head words plus 2 per pair. bytes is what it adds to
  // the embedded length.
  const uint32_t words = 2u * pairs + 4;
  const uint8_t type = PairType(values, 2u * pairs);
  const uint32_t bytes = LineBytes(type, pairs);
  // The line must fit the free words, and the embedded byte count, a
  // 16-bit word, must not wrap.
  auto fits = [&] {
    // The strict less-than keeps at least one word free. Example: capacity 100, next 90, a 3-pair
    // line needs 10 words; 10 < 10 fails, so the buffer is flushed first.
    return words < static_cast<uint32_t>(buffer[wCapacity] - buffer[wNext]) &&
           buffer[wBytes] + bytes <= 0xFFFF;
  };
  // A line that does not fit flushes the held lines first. If an empty buffer still cannot take
  // it, it goes out alone in its own BeginScan to EndScan, so lines keep their call order.
  if (!fits()) XLScanLineBufferFlush(s, buffer);
  if (!fits()) {
    XLBeginScan(s);
    XLScanLineRel(s, y, x, values, pairs);
    XLEndScan(s);
    return;
  }
  // The layout is the one Flush reads back.
  uint16_t* line = buffer + buffer[wNext];
  line[0] = x;
  line[1] = y;
  line[2] = pairs;
  line[3] = type;
  std::copy(values, values + 2u * pairs, line + 4);
  buffer[wNext] = static_cast<uint16_t>(buffer[wNext] + words);
  buffer[wBytes] = static_cast<uint16_t>(buffer[wBytes] + bytes);
  ++buffer[wLines];
}

// Fonts and text.

void XLBeginFontHeader(XLStream* s, const uint8_t* name, uint32_t n, uint8_t format) {
  // Writes the name, then the format byte, then BeginFontHeader.
  Name(s, name, n);
  UByte(s, format, aFontFormat);
  Op(s, kBeginFontHeader);
}
void XLReadFontHeader(XLStream* s, uint16_t n) { UInt16(s, n, aFontHeaderLength), Op(s, kReadFontHeader); }
void XLEndFontHeader(XLStream* s) { Op(s, kEndFontHeader); }
void XLBeginChar(XLStream* s, const uint8_t* name, uint32_t n) { Name(s, name, n), Op(s, kBeginChar); }
// Writes the character code as 16-bit and the data size as 32-bit.
void XLReadChar(XLStream* s, uint16_t code, uint32_t size) {
  UInt16(s, code, aCharCode);
  UInt32(s, size, aCharDataSize);
  Op(s, kReadChar);
}
void XLEndChar(XLStream* s) { Op(s, kEndChar); }
void XLRemoveFont(XLStream* s, const uint8_t* name, uint32_t n) { Name(s, name, n), Op(s, kRemoveFont); }
// Writes the name, size as a real, symbol set as 16-bit, then SetFont.
void XLSetFont(XLStream* s, const uint8_t* name, uint32_t n, float size, uint16_t symbolSet) {
  Name(s, name, n);
  Real32(s, size, aCharSize);
  UInt16(s, symbolSet, aSymbolSet);
  Op(s, kSetFont);
}
// A PCL font selection string goes under its own attribute with the same SetFont operator.
void XLSetFontPCL(XLStream* s, const uint8_t* d, uint32_t n) { UBytes(s, d, n, aPCLSelectFont), Op(s, kSetFont); }
// Writes only the writing mode byte.
void XLSetCharAttributes(XLStream* s, uint8_t m) { UByte(s, m, aWritingMode), Op(s, kSetCharAttributes); }
void XLSetCharAngle(XLStream* s, int16_t a) { SInt16(s, a, aCharAngle), Op(s, kSetCharAngle); }
void XLSetCharAngleReal(XLStream* s, float a) { Real32(s, a, aCharAngle), Op(s, kSetCharAngle); }
void XLSetCharScale(XLStream* s, float x, float y) { Real32XY(s, x, y, aCharScale), Op(s, kSetCharScale); }
// The 16-bit shear goes as a signed pair; the real form follows below.
void XLSetCharShear(XLStream* s, int16_t x, int16_t y) {
  XLWriteSInt16XY(s, x, y), Id(s, aCharShear);
  Op(s, kSetCharShear);
}
void XLSetCharShearReal(XLStream* s, float x, float y) { Real32XY(s, x, y, aCharShear), Op(s, kSetCharShear); }
void XLSetCharBoldValue(XLStream* s, float v) { Real32(s, v, aCharBoldValue), Op(s, kSetCharBoldValue); }
void XLSetCharSubMode(XLStream* s, const uint8_t* modes, uint32_t n) {
  // The count is taken modulo 256: 3 modes write 3, and 257 write 1.
  UBytes(s, modes, n % 256, aCharSubModeArray);
  Op(s, kSetCharSubMode);
}
// Byte codes, spacing as Spacing chooses; Text16 below writes 16-bit codes.
void XLText(XLStream* s, const uint8_t* c, uint32_t n, const int16_t* x, const int16_t* y) {
  TextOp(s, c, n, x, y, kText);
}
void XLText16(XLStream* s, const uint16_t* c, uint32_t n, const int16_t* x, const int16_t* y) {
  TextOp(s, c, n, x, y, kText);
}
// The same forms as Text, under the TextPath operator.
void XLTextPath(XLStream* s, const uint8_t* c, uint32_t n, const int16_t* x, const int16_t* y) {
  TextOp(s, c, n, x, y, kTextPath);
}
void XLTextPath16(XLStream* s, const uint16_t* c, uint32_t n, const int16_t* x, const int16_t* y) {
  TextOp(s, c, n, x, y, kTextPath);
}
