// The bus scan: the live list cut into entries, the scan answer, its progress, and that a scan
// leaves open connections alone.
#include <chrono>
#include <thread>

#include "fdt/scan/scan_identification.h"
#include "quillon_fixture.h"
#include "quillondtm/jobs/live_list.h"

namespace quillon_test {
namespace {

using quillon::LiveListEntry;
using quillon::ParseLiveList;
using sim::DriverMethod;

// n well-formed 9-character entries (addresses 1.., ident 0x1200 + i) and a trailer.
std::u16string Entries(int n, const std::u16string& trailer) {
  // An entry is nine characters: two hex digits of address, a colon, the ident's low byte, a
  // colon, its high byte, a semicolon. For i = 0 this gives "01:00:12;", address 1 with ident
  // 0x1200; for i = 125 it gives "7E:7D:12;". Two hex digits hold addresses up to 255, so n must
  // stay below 256.
  std::u16string text;
  for (int i = 0; i < n; ++i) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    const int address = i + 1;
    text += std::u16string{kHex[address >> 4], kHex[address & 15]} + u":" +
            std::u16string{kHex[i >> 4], kHex[i & 15]} + u":12;";
  }
  return text + trailer;
}

// The case name becomes the suffix of the test's name, so it may hold only letters, digits and
// underscores.
struct LiveListCase {
  const char* name;
  std::u16string text;
  std::size_t entries;
};

class LiveListCases : public ::testing::TestWithParam<LiveListCase> {};

// The character count is printed on failure because the outcome depends on the length of the text,
// not only on its entries.
TEST_P(LiveListCases, EntriesAreTakenOnlyWhenTheyLieInsideTheText) {
  EXPECT_EQ(ParseLiveList(GetParam().text).size(), GetParam().entries)
      << GetParam().text.size() << " characters";
}

// Lengths are nine per entry plus the trailer: 2 * 9 + 4 = 22, 9 * 9 + 4 = 85, 5 * 9 + 7 = 52, 6 *
// 9 + 6 = 60. A trailer shorter than nine characters must not become one more entry. A single
// whole entry gives none, since its nine characters are below the minimum of twelve, and a list of
// 127 entries is cut at 126.
INSTANTIATE_TEST_SUITE_P(Lengths, LiveListCases,
                         ::testing::Values(LiveListCase{"twoEntries22", Entries(2, u"\r\nOK"), 2},
                                           LiveListCase{"nineEntries85", Entries(9, u"\r\nOK"), 9},
                                           LiveListCase{"fewerThan12", u"0A:60:97;", 0},
                                           LiveListCase{"empty", u"", 0},
                                           LiveListCase{"short52", Entries(5, u"1234567"), 5},
                                           LiveListCase{"short60", Entries(6, u"123456"), 6},
                                           LiveListCase{"full126", Entries(126, u"\r\nOK"), 126},
                                           LiveListCase{"beyond126", Entries(127, u"\r\nOK"), 126}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LiveList, AddressAndIdentNumberComeFromTheirPositions) {
  // The ident's bytes come low first in the text, so they are swapped: "0A:60:97;" gives address
  // 0A and ident 9760.
  EXPECT_EQ(ParseLiveList(u"0A:60:97;1F:31:12;\r\nOK"),
            (std::vector<LiveListEntry>{{u"0A", u"9760"}, {u"1F", u"1231"}}));
  // The address is read as hexadecimal: 7E is 7 * 16 + 14 = 126. Text that is no hex number gives
  // 0 and does not throw.
  EXPECT_EQ(quillon::LiveListAddress(u"7E"), 126);
  EXPECT_EQ(quillon::LiveListAddress(u"zz"), 0);
}

class QuillonScanTest : public QuillonTest {
 protected:
  void SetUp() override {
    QuillonTest::SetUp();
    // Each slave holds its own address as the data at slot 3, index 9, so a read there shows which
    // slave answered.
    bus.Plug(5, Slave(0x0C63, {{3, 9, {0x05}}}));
    bus.Plug(7, Slave(0x0C64, {{3, 9, {0x07}}}));
  }
  // An empty optional when the request was not accepted; otherwise what the requester received
  // under this id. An accepted scan may still answer with an empty string, so callers check first
  // that there is an answer and then what it holds.
  std::optional<std::u16string> Scan(QuillonObject& quillon, Requester& requester, const std::u16string& id,
                                     const std::u16string& request = kAllAddresses) {
    const auto scan = ChannelOf(quillon).As<fdt::IFdtChannelScan>();
    VARIANT_BOOL accepted = VARIANT_FALSE;
    EXPECT_EQ(scan->ScanRequest(&requester, id, request, &accepted), S_OK);
    if (accepted != VARIANT_TRUE) return std::nullopt;
    return requester.Answer(id);
  }
  // Sends a scan whose live list the driver holds, and waits until it is held.
  void StartHeldScan(fdt::IFdtChannelScan& scan, Requester& requester, const std::u16string& id) {
    // The hang must be set before the request is sent, or the live list call could be through
    // before it is held. Once the wait succeeds, the scan is known to be under way and cannot
    // finish until the test releases the method. A failed ASSERT leaves only this helper, so
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    host.HangMethod(DriverMethod::LiveList);
    VARIANT_BOOL accepted = VARIANT_FALSE;
    ASSERT_EQ(scan.ScanRequest(&requester, id, kAllAddresses, &accepted), S_OK);
    ASSERT_EQ(accepted, VARIANT_TRUE);
    ASSERT_TRUE(host.WaitForHungCalls(1, 5s));
  }
};

TEST_F(QuillonScanTest, TheScanListsTheSlavesWithTheirIdentNumbersAndShowsProgress) {
  auto quillon = NewQuillon();
  auto requester = RequesterOn(*quillon);
  const auto answer = Scan(*quillon, *requester, u"scan");
  ASSERT_TRUE(answer);
  const fdt::scan::ScanResult result = fdt::scan::ParseScanIdentifications(*answer);
  ASSERT_EQ(result.identifications.size(), 2u);
  EXPECT_EQ(result.identifications[0].slaveAddress, 5);
  EXPECT_EQ(result.identifications[0].identNumber, u"0C63");
  EXPECT_EQ(result.identifications[1].slaveAddress, 7);
  EXPECT_EQ(result.identifications[1].identNumber, u"0C64");
  EXPECT_EQ(result.resultState, u"final");

  // Only title and percent are compared. The closing report is titled "Scan canceled" even though
  // this scan ran to its end.
  std::vector<std::pair<std::u16string, short>> progress;
  for (const auto& report : frame->Progress()) progress.emplace_back(report.title, report.percent);
  EXPECT_EQ(progress, (std::vector<std::pair<std::u16string, short>>{
                          {u"Scanning ...", 50}, {u"Scanning ...", 100}, {u"Scan canceled", 100}}));
  EXPECT_EQ(CallsOf(DriverMethod::LiveList).at(0).arguments.at(1), u"01");
  EXPECT_EQ(CallsOf(DriverMethod::Connect).at(0).arguments.at(1), u"00");
  EXPECT_EQ(host.LiveObjects(), 0);  // the scan's links are gone
}

TEST_F(QuillonScanTest, AScanLeavesAnOpenConnectionWorking) {
  auto quillon = NewQuillon();
  auto requester = RequesterOn(*quillon);
  // The connection is opened before the scan, so the read after it uses a reference that lived
  // through the scan. The value 05 is what SetUp stored in slave 5, and the one live object left
  // is this connection's.
  const std::u16string reference = requester->Connect(5);
  ASSERT_TRUE(Scan(*quillon, *requester, u"scan"));
  EXPECT_EQ(requester->Read(reference, 3, 9), u"05");
  EXPECT_EQ(quillon->Core().GetState(), DtmState::Online);
  EXPECT_EQ(host.LiveObjects(), 1);
}

TEST_F(QuillonScanTest, ACancelledScanStopsItsProgressAndDeliversNoResult) {
  auto quillon = NewQuillon();
  auto requester = RequesterOn(*quillon);
  const auto scan = ChannelOf(*quillon).As<fdt::IFdtChannelScan>();
  ASSERT_NO_FATAL_FAILURE(StartHeldScan(*scan, *requester, u"scan"));
  VARIANT_BOOL cancelled = VARIANT_FALSE;
  // The cancel comes while the live list is still held; only then is the call released, so the job
  // finds itself cancelled when it goes on. The requester then gets an empty string in place of a
  // scan document.
  ASSERT_EQ(scan->CancelScan(u"scan", &cancelled), S_OK);
  EXPECT_EQ(cancelled, VARIANT_TRUE);
  host.ReleaseMethod(DriverMethod::LiveList);
  EXPECT_EQ(requester->Answer(u"scan"), std::u16string());
  const auto progress = frame->Progress();
  // A single report, the closing one, with show false: no "Scanning ..." step may come before or
  // after it.
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(progress[0].title, u"Scan canceled");
  EXPECT_FALSE(progress[0].show);
  // The job leaves the list of cancellable jobs once it has ended, which may be just after its last
  // progress report: from then on a cancel finds nothing.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  // Starting with VARIANT_TRUE makes the loop ask at least once. It asks again every millisecond
  // while the job is still found, and the deadline turns a job that never ends into a failed test
  // instead of a hang.
  VARIANT_BOOL none = VARIANT_TRUE;
  while (none != VARIANT_FALSE && std::chrono::steady_clock::now() < deadline) {
    scan->CancelScan(u"scan", &none);
    if (none != VARIANT_FALSE) std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(none, VARIANT_FALSE);
}

// A scan of a communication the frame has replaced still answers its requester, but tells the frame
// nothing between the notes of the newer communication, whose own scan shows its progress.
TEST_F(QuillonScanTest, AScanOfACommunicationTheFrameReplacedShowsTheFrameNoProgress) {
  auto quillon = NewQuillon();
  auto requester = RequesterOn(*quillon);
  ASSERT_NO_FATAL_FAILURE(StartHeldScan(*ChannelOf(*quillon).As<fdt::IFdtChannelScan>(), *requester, u"old"));
  VARIANT_BOOL ok = VARIANT_FALSE;
  // The communication is given up and set again while the old scan is still held, so that scan
  // ends under a communication it was not started with.
  ASSERT_EQ(quillon->PrepareToReleaseCommunication(&ok), S_OK);
  ASSERT_EQ(quillon->ReleaseCommunication(&ok), S_OK);
  ASSERT_EQ(quillon->SetCommunication(parent.get(), &ok), S_OK);
  // Reports made up to here belong to the old communication and the change itself; the comparison
  // below starts behind them.
  const std::size_t before = frame->Progress().size();

  host.ReleaseMethod(DriverMethod::LiveList);
  const auto old = requester->Answer(u"old");
  ASSERT_TRUE(old);
  EXPECT_EQ(fdt::scan::ParseScanIdentifications(*old).identifications.size(), 2u);
  // The old communication's shutdown is waited for before the new scan starts, so the two do not
  // overlap.
  quillon->Core().JoinShutdown();
  ASSERT_TRUE(Scan(*quillon, *requester, u"new"));

  std::vector<std::pair<std::u16string, short>> scanProgress;
  const auto progress = frame->Progress();
  // Shutdown notes are skipped, as they may also arrive after the count was taken. What is left
  // must be exactly one scan's three reports; six would mean that the old scan had reported too.
  for (std::size_t k = before; k < progress.size(); ++k)
    if (progress[k].title != u"Shutdown ... Please wait...")
      scanProgress.emplace_back(progress[k].title, progress[k].percent);
  EXPECT_EQ(scanProgress, (std::vector<std::pair<std::u16string, short>>{
                              {u"Scanning ...", 50}, {u"Scanning ...", 100}, {u"Scan canceled", 100}}))
      << "only the newer communication's scan tells the frame";
}

TEST_F(QuillonScanTest, AnotherScanModeAnswersNoDocument) {
  auto quillon = NewQuillon();
  auto requester = RequesterOn(*quillon);
  const auto answer =
      Scan(*quillon, *requester, u"s",
           u"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><ScanRequest scanMode='single'/></FDT>");
  // The request is accepted and answered, but with an empty string: the requester is not left
  // waiting for a mode that is not served.
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, u"");
}

TEST_F(QuillonScanTest, AnUnreachableInterfaceIsAnErrorNotAnEmptyBus) {
  auto quillon = NewQuillon();
  auto requester = RequesterOn(*quillon);
  host.SetReachable(false);
  // Nothing may be waiting under this id beforehand, so the answer read below can only come from
  // this scan.
  const auto message = requester->Message(u"s", 0ms);
  EXPECT_FALSE(message);
  const auto answer = Scan(*quillon, *requester, u"s");
  ASSERT_TRUE(answer);
  EXPECT_NE(answer->find(u"noConnection"), std::u16string::npos) << Narrow(*answer);
}

TEST_F(QuillonScanTest, AMalformedLiveListGivesOnlyTheEntriesInsideIt) {
  auto quillon = NewQuillon();
  auto requester = RequesterOn(*quillon);
  // The host's text replaces what the plugged slaves would give, which is why five entries are
  // expected with only two slaves on the bus.
  host.AnswerLiveListWith(Entries(5, u"1234567"));  // 52 characters: six planned, five inside
  auto answer = Scan(*quillon, *requester, u"a");
  ASSERT_TRUE(answer);
  EXPECT_EQ(fdt::scan::ParseScanIdentifications(*answer).identifications.size(), 5u);
  // The second scan uses an id of its own, so its answer cannot be mistaken for the first one. The
  // result is a document without entries, not a missing answer.
  host.AnswerLiveListWith(u"05:6");  // too short for any entry
  answer = Scan(*quillon, *requester, u"b");
  ASSERT_TRUE(answer);
  EXPECT_TRUE(fdt::scan::ParseScanIdentifications(*answer).identifications.empty());
}

}  // namespace
}  // namespace quillon_test
