#!/usr/bin/env python3
"""Where the bytes of a PCL XL job go: operators and attributes counted.

Reads a job file (PJL around a PCL XL stream, as `qvhost print` and
Ghostscript's pxl devices write them) and prints, for each operator, how
many there are and the bytes they take with their attributes and embedded
data, and for each attribute its count, its bytes and the data types it
came in. With --list it prints the operators one a line instead, each with
its attributes.

    scripts/xl_census.py JOB [JOB ...] [--list] [--top N]
"""
import argparse
import collections
import re
import struct
import sys

OPERATORS = {
    0x41: "BeginSession", 0x42: "EndSession", 0x43: "BeginPage", 0x44: "EndPage", 0x46: "VendorUnique",
    0x47: "Comment", 0x48: "OpenDataSource", 0x49: "CloseDataSource", 0x4A: "EchoComment", 0x4B: "Query",
    0x4C: "Diagnostic3", 0x4F: "BeginFontHeader", 0x50: "ReadFontHeader", 0x51: "EndFontHeader",
    0x52: "BeginChar", 0x53: "ReadChar", 0x54: "EndChar", 0x55: "RemoveFont", 0x56: "SetCharAttributes",
    0x57: "SetDefaultGS", 0x58: "SetColorTreatment", 0x5B: "BeginStream", 0x5C: "ReadStream", 0x5D: "EndStream",
    0x5E: "ExecStream", 0x5F: "RemoveStream", 0x60: "PopGS", 0x61: "PushGS", 0x62: "SetClipReplace",
    0x63: "SetBrushSource", 0x64: "SetCharAngle", 0x65: "SetCharScale", 0x66: "SetCharShear",
    0x67: "SetClipIntersect", 0x68: "SetClipRectangle", 0x69: "SetClipToPage", 0x6A: "SetColorSpace",
    0x6B: "SetCursor", 0x6C: "SetCursorRel", 0x6D: "SetHalftoneMethod", 0x6E: "SetFillMode", 0x6F: "SetFont",
    0x70: "SetLineDash", 0x71: "SetLineCap", 0x72: "SetLineJoin", 0x73: "SetMiterLimit",
    0x74: "SetPageDefaultCTM", 0x75: "SetPageOrigin", 0x76: "SetPageRotation", 0x77: "SetPageScale",
    0x78: "SetPatternTxMode", 0x79: "SetPenSource", 0x7A: "SetPenWidth", 0x7B: "SetROP",
    0x7C: "SetSourceTxMode", 0x7D: "SetCharBoldValue", 0x7E: "SetNeutralAxis", 0x7F: "SetClipMode",
    0x80: "SetPathToClip", 0x81: "SetCharSubMode", 0x82: "BeginUserDefinedLineCap",
    0x83: "EndUserDefinedLineCap", 0x84: "CloseSubPath", 0x85: "NewPath", 0x86: "PaintPath",
    0x91: "ArcPath", 0x92: "SetColorTrapping", 0x93: "BezierPath", 0x94: "SetAdaptiveHalftoning",
    0x95: "BezierRelPath", 0x96: "Chord", 0x97: "ChordPath", 0x98: "Ellipse", 0x99: "EllipsePath",
    0x9B: "LinePath", 0x9D: "LineRelPath", 0x9E: "Pie", 0x9F: "PiePath", 0xA0: "Rectangle",
    0xA1: "RectanglePath", 0xA2: "RoundRectangle", 0xA3: "RoundRectanglePath", 0xA8: "Text", 0xA9: "TextPath",
    0xB0: "BeginImage", 0xB1: "ReadImage", 0xB2: "EndImage", 0xB3: "BeginRastPattern",
    0xB4: "ReadRastPattern", 0xB5: "EndRastPattern", 0xB6: "BeginScan", 0xB8: "EndScan", 0xB9: "ScanLineRel",
    0xBF: "PassThrough",
}

ATTRIBUTES = {
    0x02: "PaletteDepth", 0x03: "ColorSpace", 0x04: "NullBrush", 0x05: "NullPen", 0x06: "PaletteData",
    0x08: "PatternSelectID", 0x09: "GrayLevel", 0x0B: "RGBColor", 0x0C: "PatternOrigin",
    0x0D: "NewDestinationSize", 0x0E: "PrimaryArray", 0x0F: "PrimaryDepth", 0x1D: "AllObjectTypes",
    0x1E: "TextObjects", 0x1F: "VectorObjects", 0x20: "RasterObjects", 0x21: "DeviceMatrix",
    0x22: "DitherMatrixDataType", 0x23: "DitherOrigin", 0x24: "MediaDestination", 0x25: "MediaSize",
    0x26: "MediaSource", 0x27: "MediaType", 0x28: "Orientation", 0x29: "PageAngle", 0x2A: "PageOrigin",
    0x2B: "PageScale", 0x2C: "ROP3", 0x2D: "TxMode", 0x2F: "CustomMediaSize", 0x30: "CustomMediaSizeUnits",
    0x31: "PageCopies", 0x32: "DitherMatrixSize", 0x33: "DitherMatrixDepth", 0x34: "SimplexPageMode",
    0x35: "DuplexPageMode", 0x36: "DuplexPageSide", 0x41: "ArcDirection", 0x42: "BoundingBox",
    0x43: "DashOffset", 0x44: "EllipseDimension", 0x45: "EndPoint", 0x46: "FillMode", 0x47: "LineCapStyle",
    0x48: "LineJoinStyle", 0x49: "MiterLength", 0x4A: "LineDashStyle", 0x4B: "PenWidth", 0x4C: "Point",
    0x4D: "NumberOfPoints", 0x4E: "SolidLine", 0x4F: "StartPoint", 0x50: "PointType", 0x51: "ControlPoint1",
    0x52: "ControlPoint2", 0x53: "ClipRegion", 0x54: "ClipMode", 0x62: "ColorDepth", 0x63: "BlockHeight",
    0x64: "ColorMapping", 0x65: "CompressMode", 0x66: "DestinationBox", 0x67: "DestinationSize",
    0x68: "PatternPersistence", 0x69: "PatternDefineID", 0x6B: "SourceHeight", 0x6C: "SourceWidth",
    0x6D: "StartLine", 0x6E: "PadBytesMultiple", 0x6F: "BlockByteLength", 0x73: "NumberOfScanLines",
    0x78: "ColorTreatment", 0x81: "CommentData", 0x82: "DataOrg", 0x86: "Measure", 0x88: "SourceType",
    0x89: "UnitsPerMeasure", 0x8A: "QueryKey", 0x8B: "StreamName", 0x8C: "StreamDataLength",
    0x8D: "PCLSelectFont", 0x8F: "ErrorReport", 0x91: "VUExtension", 0x92: "VUDataLength", 0x93: "VUAttr1",
    0xA1: "CharAngle", 0xA2: "CharCode", 0xA3: "CharDataSize", 0xA4: "CharScale", 0xA5: "CharShear",
    0xA6: "CharSize", 0xA7: "FontHeaderLength", 0xA8: "FontName", 0xA9: "FontFormat", 0xAA: "SymbolSet",
    0xAB: "TextData", 0xAC: "CharSubModeArray", 0xAD: "WritingMode", 0xAF: "XSpacingData",
    0xB0: "YSpacingData", 0xB1: "CharBoldValue",
}

# Data types: tag -> (name, element size); single values, arrays, pairs, boxes.
SCALARS = {0xC0: ("ubyte", 1), 0xC1: ("uint16", 2), 0xC2: ("uint32", 4), 0xC3: ("sint16", 2),
           0xC4: ("sint32", 4), 0xC5: ("real32", 4)}
ARRAYS = {0xC8: ("ubyte", 1), 0xC9: ("uint16", 2), 0xCA: ("uint32", 4), 0xCB: ("sint16", 2),
          0xCC: ("sint32", 4), 0xCD: ("real32", 4)}
PAIRS = {0xD0: ("ubyte", 1), 0xD1: ("uint16", 2), 0xD2: ("uint32", 4), 0xD3: ("sint16", 2),
         0xD4: ("sint32", 4), 0xD5: ("real32", 4)}
BOXES = {0xE0: ("ubyte", 1), 0xE1: ("uint16", 2), 0xE2: ("uint32", 4), 0xE3: ("sint16", 2),
         0xE4: ("sint32", 4), 0xE5: ("real32", 4)}
WHITE = {0x00, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20}
FORMATS = {"ubyte": "B", "uint16": "H", "uint32": "I", "sint16": "h", "sint32": "i", "real32": "f"}


class Operator:
    def __init__(self, code, attributes, size, embedded):
        self.code = code
        self.attributes = attributes  # [(name, type text, value, bytes)]
        self.size = size              # bytes with its attributes and embedded data
        self.embedded = embedded      # bytes of embedded data (with its length prefix)

    @property
    def name(self):
        return OPERATORS.get(self.code, f"op{self.code:02X}")


def stream_of(data):
    """The PCL XL stream of a job: from the binding line to the closing UEL."""
    found = re.search(rb"\) [!-~]*PCL XL;", data)
    if found is None:
        sys.exit("no PCL XL stream header found")
    at = found.start()
    start = data.index(b"\n", at) + 1
    end = data.find(b"\x1b%-12345X", start)
    return data[start:end if end >= 0 else len(data)]


def values_of(data, at, kind, count):
    fmt = "<" + FORMATS[kind] * count
    return list(struct.unpack_from(fmt, data, at))


def read(data):
    """The operators of a stream, in order."""
    operators = []
    pending = []
    begin = 0
    i = 0
    value = None
    while i < len(data):
        b = data[i]
        if b in WHITE:
            i += 1
            if not pending and value is None:
                begin = i
            continue
        start = i
        if b in SCALARS:
            kind, n = SCALARS[b]
            value = (kind, values_of(data, i + 1, kind, 1)[0], start)
            i += 1 + n
        elif b in PAIRS:
            kind, n = PAIRS[b]
            value = (kind + " xy", tuple(values_of(data, i + 1, kind, 2)), start)
            i += 1 + 2 * n
        elif b in BOXES:
            kind, n = BOXES[b]
            value = (kind + " box", tuple(values_of(data, i + 1, kind, 4)), start)
            i += 1 + 4 * n
        elif b in ARRAYS:
            kind, n = ARRAYS[b]
            length_tag = data[i + 1]
            count_kind, count_size = SCALARS[length_tag]
            count = values_of(data, i + 2, count_kind, 1)[0]
            first = i + 2 + count_size
            value = (f"{kind}[{count}]", bytes(data[first:first + count * n]), start)
            i = first + count * n
        elif b == 0xF8:
            name = ATTRIBUTES.get(data[i + 1], f"attr{data[i + 1]:02X}")
            kind, v, vstart = value if value else ("none", None, i)
            pending.append((name, kind, v, i + 2 - vstart))
            value = None
            i += 2
        elif b == 0xF9:
            code = struct.unpack_from("<H", data, i + 1)[0]
            kind, v, vstart = value if value else ("none", None, i)
            pending.append((ATTRIBUTES.get(code, f"attr{code:04X}"), kind, v, i + 3 - vstart))
            value = None
            i += 3
        elif 0x41 <= b <= 0xBF:
            i += 1
            embedded = 0
            if i < len(data) and data[i] in (0xFA, 0xFB):
                if data[i] == 0xFA:
                    length = struct.unpack_from("<I", data, i + 1)[0]
                    embedded = 5 + length
                else:
                    embedded = 2 + data[i + 1]
                i += embedded
            operators.append(Operator(b, pending, i - begin, embedded))
            pending = []
            begin = i
        else:
            sys.exit(f"unknown byte {b:02X} at {i}")
    return operators


def census(path, top, listing):
    with open(path, "rb") as f:
        data = f.read()
    stream = stream_of(data)
    operators = read(stream)
    print(f"{path}: {len(data)} bytes, stream {len(stream)} bytes, {len(operators)} operators")
    if listing:
        for op in operators:
            parts = [f"{a[0]}={a[2] if not isinstance(a[2], bytes) else a[2][:16].hex()}:{a[1]}"
                     for a in op.attributes]
            extra = f" +{op.embedded} data" if op.embedded else ""
            print(f"  {op.size:5} {op.name} {' '.join(parts)}{extra}")
        return
    by_op = collections.defaultdict(lambda: [0, 0, 0])
    by_attr = collections.defaultdict(lambda: [0, 0, collections.Counter()])
    for op in operators:
        entry = by_op[op.name]
        entry[0] += 1
        entry[1] += op.size
        entry[2] += op.embedded
        for name, kind, _, size in op.attributes:
            a = by_attr[name]
            a[0] += 1
            a[1] += size
            a[2][kind.split("[")[0]] += 1
    print(f"  {'operator':22} {'count':>7} {'bytes':>9} {'data':>9}")
    for name, (count, size, embedded) in sorted(by_op.items(), key=lambda kv: -kv[1][1])[:top]:
        print(f"  {name:22} {count:7} {size:9} {embedded:9}")
    print(f"  {'attribute':22} {'count':>7} {'bytes':>9}  types")
    for name, (count, size, kinds) in sorted(by_attr.items(), key=lambda kv: -kv[1][1])[:top]:
        types = ", ".join(f"{k} {n}" for k, n in kinds.most_common())
        print(f"  {name:22} {count:7} {size:9}  {types}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("jobs", nargs="+")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--top", type=int, default=30)
    args = parser.parse_args()
    for path in args.jobs:
        census(path, args.top, args.list)


if __name__ == "__main__":
    main()
