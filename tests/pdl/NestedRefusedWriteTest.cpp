// A refused write that falls in the part of an operation another operation
// of the generator writes for it: the pieces of a path, the path of a clip,
// the paint a pen or a brush applies, raw data passed through. The inner
// operation answers (and so takes) the latched status; the outer one must
// answer it all the same, or the job ends as a success with its output cut
// short.
//
// The output buffer is filled before each drawing so that the refusal
// falls on every byte of the drawing in turn: whichever byte it is, the
// drawing answers the refusal, and nothing else in the job does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/GBrush.h"
#include "graphics/GClip.h"
#include "graphics/GPaint.h"
#include "graphics/GPathGraphic.h"
#include "graphics/GPaletteTable.h"
#include "graphics/GPen.h"
#include "graphics/GRasterGraphic.h"
#include "graphics/GShapeGraphic.h"
#include "model/GDownloadHeaderCommand.h"
#include "model/GGraphicBundle.h"
#include "pdl/pclxl/XLStream.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GPageCommand.h"
#include "printpath/GSpoolerOutputChannel.h"
#include "support/shared/GeneratorTestClasses.h"
#include "support/shared/JobDriver.h"
#include "support/shared/RasterTestSupport.h"
#include "support/pdljudge/TilePaint.h"
#include "w32test/Testing.h"

namespace {

using qvtest::JobDriver;
using qvtest::PdlLanguage;

constexpr int16_t kNestedRefused = GSpoolerOutputChannel::kSpoolerFailed;

// The generator's output buffer, as the test fills it.
class NestedOutputBuffer {
 public:
  explicit NestedOutputBuffer(JobDriver& job)
      : xl_(dynamic_cast<GCheetah*>(&job.Generator())), ps_(dynamic_cast<qvtest::TestPostScript*>(&job.Generator())) {}
  bool Known() const { return xl_ != nullptr || ps_ != nullptr; }
  // Hands what is buffered on, while the channel still takes it.
  void Empty() {
    if (xl_ != nullptr) qvtest::TestCheetah::OutputOf(*xl_).Flush();
    if (ps_ != nullptr) ps_->Writer().Flush();
  }
  uint32_t Room() const {
    if (xl_ != nullptr) return static_cast<uint32_t>(qvtest::TestCheetah::OutputOf(*xl_).S()->room);
    return ps_ != nullptr ? PSLIB::kCapacity - ps_->Writer().GetFill() : 0;
  }
  // Fills the empty buffer so that `room` bytes stay free.
  void LeaveRoom(uint32_t room) {
    const std::vector<uint8_t> filler(Room() - room, ' ');
    if (xl_ != nullptr)
      XLWriteRawBytes(qvtest::TestCheetah::OutputOf(*xl_).S(), filler.data(), static_cast<uint32_t>(filler.size()));
    if (ps_ != nullptr) ps_->Writer().WriteBytes(filler.data(), static_cast<uint32_t>(filler.size()));
  }

 private:
  GCheetah* xl_;
  qvtest::TestPostScript* ps_;
};

GColorPaint* NestedGray(uint8_t level) { return new GColorPaint(new GRGBColor(level, level, level, 255)); }

GGraphicBundle* NestedBundle(GAttribute* pen, GAttribute* brush) {
  auto* bundle = new GGraphicBundle;
  bundle->SetPen(pen);
  bundle->SetBrush(brush);
  return bundle;
}

// One curve from the first point to the last.
GShapeGraphic* NestedCurve(std::initializer_list<GShortPoint> points) {
  return new GPolyBezierGraphic(*qvtest::Pcl5Points(points), nullptr, nullptr);
}

// A closed path of three curved pieces.
GPathGraphic* NestedThreePieces(GGraphicBundle* bundle) {
  auto* path = new GPathGraphic(bundle, nullptr);
  path->AddChild(NestedCurve({{600, 600}, {1000, 500}, {1500, 700}, {1900, 1500}}));
  path->AddChild(NestedCurve({{1900, 1500}, {1500, 1950}, {1000, 1900}, {700, 1700}}));
  path->AddChild(NestedCurve({{700, 1700}, {560, 1400}, {640, 1000}, {600, 600}}));
  path->Close();
  return path;
}

GRectangleGraphic* NestedBox(GGraphicBundle* bundle) { return new GRectangleGraphic(GRect(600, 600, 1800, 1400), bundle, nullptr); }

struct NestedDrawing {
  const char* what;
  GCommand* (*make)();
};
const NestedDrawing kNestedDrawings[] = {
    {"a path of pieces", [] { return static_cast<GCommand*>(NestedThreePieces(NestedBundle(new GNoPen(nullptr), new GBrush(NestedGray(0), nullptr)))); }},
    {"a box clipped to a path",
     [] {
       GGraphicBundle* bundle = NestedBundle(new GNoPen(nullptr), new GBrush(NestedGray(0), nullptr));
       bundle->SetClip(new GClipToPath(NestedThreePieces(nullptr), kClipInside, kClipWinding, nullptr));
       return static_cast<GCommand*>(NestedBox(bundle));
     }},
    {"a box under a brush's paint", [] { return static_cast<GCommand*>(NestedBox(NestedBundle(new GNoPen(nullptr), new GBrush(NestedGray(96), nullptr)))); }},
    {"a box under a pen's paint", [] { return static_cast<GCommand*>(NestedBox(NestedBundle(new GPen(12, NestedGray(96), nullptr), new GNoBrush(nullptr)))); }},
    {"a box under a dashed pen's paint",
     [] {
       auto* dashes = new int16_t[2]{60, 30};
       return static_cast<GCommand*>(
           NestedBox(NestedBundle(new GDashedPen(dashes, 2, 12, NestedGray(96), 0, nullptr), new GNoBrush(nullptr))));
     }},
};

class NestedRefusedWriteTest : public ::testing::TestWithParam<PdlLanguage> {
 protected:
  void SetUp() override { w32test::Reset(); }
  void TearDown() override { w32test::ClearFailures(); }
};

std::string NestedCaseName(const ::testing::TestParamInfo<PdlLanguage>& info) { return qvtest::LanguageName(info.param); }

// A job through the spooler, its page begun and the buffer emptied.
struct NestedPageInProgress {
  explicit NestedPageInProgress(PdlLanguage language) : job(language, qvtest::JobChannel::kSpooler), buffer(job) {
    EXPECT_TRUE(buffer.Known());
    EXPECT_EQ(job.StartDocument(), 0);
    EXPECT_EQ(job.StartPage(), 0);
    buffer.Empty();
  }
  // The rest of the job, sent whatever came before; then the failures the
  // print path answered, in order.
  std::vector<int16_t> Finish() {
    job.Send(new GPageEnd);
    job.Send(new GDocumentEnd);
    return job.Failures();
  }
  JobDriver job;
  NestedOutputBuffer buffer;
};

// The bytes the drawing puts into the buffer when nothing is refused.
uint32_t NestedBytesOf(PdlLanguage language, const NestedDrawing& drawing) {
  w32test::Reset();
  NestedPageInProgress page(language);
  const uint32_t before = page.buffer.Room();
  EXPECT_EQ(page.job.Send(drawing.make()), 0);
  const uint32_t after = page.buffer.Room();
  EXPECT_EQ(page.Finish(), std::vector<int16_t>{});
  return before > after ? before - after : 0;
}

TEST_P(NestedRefusedWriteTest, ADrawingAnswersARefusedWriteOnWhicheverOfItsBytesItFalls) {
  for (const NestedDrawing& drawing : kNestedDrawings) {
    SCOPED_TRACE(drawing.what);
    const uint32_t length = NestedBytesOf(GetParam(), drawing);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, 2000u);
    std::vector<uint32_t> unanswered;
    for (uint32_t room = 0; room < length; ++room) {
      w32test::Reset();
      NestedPageInProgress page(GetParam());
      w32test::FailCall("WritePrinter", ERROR_NOT_ENOUGH_MEMORY, 1000000);
      page.buffer.LeaveRoom(room);
      const int16_t drawn = page.job.Send(drawing.make());
      const std::vector<int16_t> failures = page.Finish();
      if (drawn != kNestedRefused || failures != std::vector<int16_t>{kNestedRefused}) unanswered.push_back(room);
      w32test::ClearFailures();
    }
    EXPECT_EQ(unanswered, std::vector<uint32_t>{})
        << "bytes left free in the buffer for which the drawing did not answer the refusal (of " << length << ")";
  }
}

// Raw data for the generator flushes what is buffered before it: a
// refusal there is the raw data's to answer.
TEST_P(NestedRefusedWriteTest, RawDataAnswersARefusedWriteOfTheBytesBeforeIt) {
  NestedPageInProgress page(GetParam());
  w32test::FailCall("WritePrinter", ERROR_NOT_ENOUGH_MEMORY, 1000000);
  page.buffer.LeaveRoom(100);
  EXPECT_EQ(page.job.PassThrough("raw data"), kNestedRefused);
  EXPECT_EQ(page.Finish(), std::vector<int16_t>{kNestedRefused});
}

// A job whose PostScript the application writes itself: its data goes to
// the channel at once, after what the generator buffered before it. A
// refusal of either is answered by the raw data, once: nothing more of the
// job goes out, the wrapper's footer neither.
TEST(NestedRefusedWritePostScriptTest, AnApplicationsOwnPostScriptAnswersARefusedWriteOnce) {
  for (const bool buffered : {true, false}) {
    SCOPED_TRACE(buffered ? "bytes buffered before the raw data" : "nothing buffered");
    w32test::Reset();
    JobDriver job(PdlLanguage::kPostScript, qvtest::JobChannel::kSpooler);
    job.SetJobValue(GFeatureIds::kDocumentCount, 1);
    ASSERT_EQ(job.StartDocument(), 0);
    ASSERT_EQ(job.StartPage(), 0);
    NestedOutputBuffer buffer(job);
    buffer.Empty();
    w32test::FailCall("WritePrinter", ERROR_NOT_ENOUGH_MEMORY, 1000000);
    if (buffered) buffer.LeaveRoom(100);
    EXPECT_EQ(job.Send(new GPassThroughCommand(reinterpret_cast<const uint8_t*>("showpage\n"), 9, GPostScriptClassId,
                                               nullptr)),
              kNestedRefused);
    job.Send(new GPageEnd);
    job.Send(new GDocumentEnd);
    EXPECT_EQ(job.Failures(), std::vector<int16_t>{kNestedRefused});
    w32test::ClearFailures();
  }
}

// A PCL 5e page turned by its transform draws an image turned, through
// the writer of upright images with the print direction at 0 around it: a
// refusal the image's rows meet is the image's to answer (its rows are more
// than the stream holds, so a refused write falls among them), on every
// turn and on an upright page alike.
TEST(NestedRefusedWritePcl5eTest, AnImageOnATurnedPageAnswersARefusedWrite) {
  // A 1-bit image of noise (no row repeats the one above, none runs).
  const int16_t side = 480;
  rastertest::Bytes bits(static_cast<size_t>(side / 8) * side);
  uint32_t seed = 12345;
  for (uint8_t& byte : bits) byte = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  for (const int16_t rotation : {int16_t{0}, int16_t{90}, int16_t{180}, int16_t{270}}) {
    SCOPED_TRACE(rotation);
    w32test::Reset();
    JobDriver job(PdlLanguage::kPcl5e, qvtest::JobChannel::kSpooler);
    ASSERT_EQ(job.StartDocument(), 0);
    qvtest::JobPage turned;
    turned.transformRotation = rotation;
    turned.transformOrigin = GShortPoint(2400, 2400);
    turned.transformScale = 1.0f;
    ASSERT_EQ(job.StartPage(turned), 0);
    w32test::FailCall("WritePrinter", ERROR_NOT_ENOUGH_MEMORY, 1000000);
    const GBitmap image = rastertest::MakeBitmap(1, side, side, bits, 1, new GPaletteTable());
    EXPECT_EQ(job.Draw(new GRasterGraphic(image, new GGraphicBundle, GRect(0, 0, side, side),
                                          GRect(300, 300, 300 + side, 300 + side), GBitmap())),
              kNestedRefused);
    job.Send(new GPageEnd);
    job.Send(new GDocumentEnd);
    EXPECT_EQ(job.Failures(), std::vector<int16_t>{kNestedRefused});
    w32test::ClearFailures();
  }
}

// A PCL 5e brush of a tile in a colour job: the tile goes to the printer
// as a pattern written by the image writer while the brush is set. A
// refusal its rows meet is the brush's to answer, and so the drawing's.
TEST(NestedRefusedWritePcl5eTest, ABrushsTileAnswersARefusedWrite) {
  const int16_t side = 256;
  rastertest::Bytes bits(static_cast<size_t>(side / 8) * side);
  uint32_t seed = 54321;
  for (uint8_t& byte : bits) byte = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  w32test::Reset();
  JobDriver job(PdlLanguage::kPcl5e, qvtest::JobChannel::kSpooler);
  job.SetJobValue(GFeatureIds::kPrintColorAsGray, 0);
  ASSERT_EQ(job.StartDocument(), 0);
  ASSERT_EQ(job.StartPage(), 0);
  w32test::FailCall("WritePrinter", ERROR_NOT_ENOUGH_MEMORY, 1000000);
  auto* tile = new qvtest::TilePaint(rastertest::MakeBitmap(1, side, side, bits, 1, new GPaletteTable()), 0, 1);
  EXPECT_EQ(job.Draw(NestedBox(NestedBundle(new GNoPen(nullptr), new GBrush(tile, nullptr)))), kNestedRefused);
  job.Send(new GPageEnd);
  job.Send(new GDocumentEnd);
  EXPECT_EQ(job.Failures(), std::vector<int16_t>{kNestedRefused});
  w32test::ClearFailures();
}

// A PostScript part writes for another: the raster part defines the tile
// of a pattern brush for the drawing state, and the job part writes the
// procset a download header asks for. Whichever byte the refusal falls on,
// the command that wrote it answers it, and nothing else in the job does.
TEST(NestedRefusedWritePostScriptTest, APartsRefusedWriteFailsTheCommandThatWroteIt) {
  struct Case {
    const char* what;
    GCommand* (*make)();
  };
  const Case cases[] = {
      {"a box under a pattern brush",
       [] {
         GBitmapDescription d;
         d.bounds = GRect(0, 0, 8, 8);
         d.bitsPerPixel = 1;
         d.rowAlignment = 1;
         GRGBColor white(255, 255, 255, 0), black(0, 0, 0, 0);
         std::vector<GColor*> two = {&white, &black};
         d.palette = new GPaletteTable(two);
         d.dataLength = 8;
         d.data = new uint8_t[8]{0xF0, 0xF0, 0xF0, 0xF0, 0x00, 0x00, 0x00, 0x00};
         return static_cast<GCommand*>(NestedBox(
             NestedBundle(new GNoPen(nullptr), new GBrush(new qvtest::TilePaint(GBitmap(d), 0, 1), nullptr))));
       }},
      // Kind 19 asks for the standard procset again.
      {"a download header", [] { return static_cast<GCommand*>(new GDownloadHeaderCommand(19, nullptr)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NestedDrawing drawing{c.what, c.make};
    const uint32_t length = NestedBytesOf(PdlLanguage::kPostScript, drawing);
    ASSERT_GT(length, 0u);
    // Every byte of a short command; of a long one its first and last
    // bytes and some between.
    std::vector<uint32_t> rooms;
    for (uint32_t room = 0; room < length; room += length < 2000 ? 1 : length / 97 + 1) rooms.push_back(room);
    rooms.push_back(length - 1);
    std::vector<uint32_t> unanswered;
    for (const uint32_t room : rooms) {
      w32test::Reset();
      NestedPageInProgress page(PdlLanguage::kPostScript);
      w32test::FailCall("WritePrinter", ERROR_NOT_ENOUGH_MEMORY, 1000000);
      page.buffer.LeaveRoom(room);
      const int16_t answered = page.job.Send(c.make());
      const std::vector<int16_t> failures = page.Finish();
      if (answered != kNestedRefused || failures != std::vector<int16_t>{kNestedRefused}) unanswered.push_back(room);
      w32test::ClearFailures();
    }
    EXPECT_EQ(unanswered, std::vector<uint32_t>{})
        << "bytes left free in the buffer for which the command did not answer the refusal (of " << length << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, NestedRefusedWriteTest,
                         ::testing::Values(PdlLanguage::kPclXl, PdlLanguage::kPostScript), NestedCaseName);

}  // namespace
