// QuillonDTM's connect, disconnect and transaction jobs against the driver-server stand-in.
#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "dtmbase/persistence/persistence_manager.h"
#include "fdt/dpv1/dpv1_xml_builder.h"
#include "fdt/scan/scan_identification.h"
#include "quillon_fixture.h"
#include "quillondtm/driver/call_thread.h"
#include "quillondtm/jobs/pending_transactions.h"
#include "support/clock_helpers.h"
#include "support/device_dtm_helpers.h"
#include "timing/clock.h"

namespace quillon_test {
namespace {

using namespace fdt::dpv1;
using quillon::CCallThread;
using quillon::CPendingTransaction;
using sim::DriverMethod;

// The two values differ in both content and length, so a read that lands on the wrong slave shows
// at once: as hex text they are 0A1B for the slave at 5 and 7701FF for the one at 7.
const com::Bytes kValue5{0x0A, 0x1B};
const com::Bytes kValue7{0x77, 0x01, 0xFF};

class QuillonJobsTest : public QuillonTest {
 protected:
  // Each slave has the same two parameters, written as slot, index and bytes: slot 3 index 9 is
  // the one the tests read, slot 1 index 21 is a single byte they write. That single byte starts
  // as 08 on slave 5, which the refusal test relies on to show that a refused write changed
  // nothing.
  void SetUp() override {
    QuillonTest::SetUp();
    bus.Plug(5, Slave(0x0C63, {{3, 9, kValue5}, {1, 21, {0x08}}}));
    bus.Plug(7, Slave(0x0C64, {{3, 9, kValue7}, {1, 21, {0x09}}}));
  }
  // An empty result means either that no message came within the timeout or that the answer was of
  // another kind, such as a success. A caller's ASSERT_TRUE on the result therefore fails for
  // both.
  static std::optional<CommunicationError> ErrorAnswer(Requester& requester, const std::u16string& id,
                                                       std::chrono::milliseconds timeout = 10s) {
    const auto message = requester.Message(id, timeout);
    if (!message || !std::holds_alternative<CommunicationError>(*message)) return std::nullopt;
    return std::get<CommunicationError>(*message);
  }
  // A requester connected to the slave at 5 through a QuillonDTM whose server calls end after 300 ms.
  com::ComPtr<Requester> ConnectedWithCallLimit(std::u16string& reference) {
    // The limit is imported before the connect, so the link made by that connect works with it.
    // Callers create their ManualClock only after this returns, so the connect itself runs on the
    // ordinary clock; afterwards they advance by 300 ms to let one held call expire. The
    // QuillonDTM stays reachable as quillons.back().
    auto quillon = NewQuillon();
    ImportSetting(*quillon, u"ConnectTime", u"300");
    auto requester = RequesterOn(*quillon);
    reference = requester->Connect(5);
    return requester;
  }
};

// One connection is followed from open to close, with the server's recorded calls compared
// argument by argument. The DTM's state goes from Online back to CommunicationSet, and the end
// checks that neither a server object nor an open link is left.
TEST_F(QuillonJobsTest, ConnectReadWriteAndDisconnectReachTheSlaveWithTheArgumentsInOrder) {
  auto quillon = NewQuillon();
  auto requester = RequesterOn(*quillon);
  const std::u16string reference = requester->Connect(5);
  EXPECT_EQ(quillon->Core().GetState(), DtmState::Online);
  const auto connects = CallsOf(DriverMethod::Connect);
  ASSERT_EQ(connects.size(), 1u);
  EXPECT_EQ(connects[0].arguments,
            (std::vector<std::u16string>{u"2", u"5", u"NomeBluetooth", u"2", u"3000", u"30000"}));

  EXPECT_EQ(requester->Read(reference, 3, 9), u"0A1B");
  const auto reads = CallsOf(DriverMethod::Read);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].arguments, (std::vector<std::u16string>{u"9", u"3"}));  // index first
  // The read has to use the very server object that made the connect, because the connection
  // belongs to that object.
  EXPECT_EQ(reads[0].objectId, connects[0].objectId);

  EXPECT_TRUE(requester->Write(reference, 1, 21, u"2A"));
  EXPECT_EQ(bus.Value(5, 1, 21), com::Bytes{0x2A});
  EXPECT_EQ(CallsOf(DriverMethod::Write).at(0).arguments, (std::vector<std::u16string>{u"21", u"1", u"2A"}));

  requester->Disconnect(reference);
  EXPECT_EQ(quillon->Core().GetState(), DtmState::CommunicationSet);
  EXPECT_EQ(CallsOf(DriverMethod::Disconnect).size(), 1u);
  EXPECT_EQ(host.LiveObjects(), 0);
  EXPECT_EQ(quillon->Core().OpenLinkCount(), 0u);
}

struct ConnectAnswerCase {
  const char* name;
  std::uint8_t busAddress;
  std::uint8_t api;  // 0: the request has none
};

// Each case sends a raw connect request, so that the answer document itself can be examined before
// the connection is used for a read.
class QuillonConnectAnswerCases : public QuillonJobsTest,
                                  public ::testing::WithParamInterface<ConnectAnswerCase> {};

TEST_P(QuillonConnectAnswerCases, TheConnectAnswerCarriesTheRequestsBusAddressAndApi) {
  const ConnectAnswerCase& c = GetParam();
  // The fixture has already plugged a slave at 5. The other addresses get one here with the same
  // bytes at slot 3 index 9, so the closing read expects kValue5 in every case.
  if (c.busAddress != 5) bus.Plug(c.busAddress, Slave(0x0C65, {{3, 9, kValue5}}));
  auto quillon = NewQuillon();
  auto requester = RequesterOn(*quillon);
  ASSERT_TRUE(requester->SendConnect(u"c", c.busAddress, c.api));
  const auto message = requester->Message(u"c");
  ASSERT_TRUE(message && std::holds_alternative<ConnectResponse>(*message));
  const auto& answer = std::get<ConnectResponse>(*message);
  EXPECT_EQ(answer.busAddress, c.busAddress);
  EXPECT_EQ(answer.api, c.api);
  // The address goes to the driver as decimal text in the second argument: 126 becomes "126" and 0
  // becomes "0". Address 0 is a real station here and must not be taken for a missing one.
  EXPECT_EQ(CallsOf(DriverMethod::Connect).at(0).arguments.at(1), com::FormatDecimal(c.busAddress));
  EXPECT_EQ(requester->Read(answer.communicationReference, 3, 9), com::BytesToHex(kValue5));
}

// The values sit at the edges: 0 and 126 are the lowest and highest station addresses, and 255 is
// the largest api its byte can hold. An api of 0 must come back as 0, just as it was sent.
INSTANTIATE_TEST_SUITE_P(Requests, QuillonConnectAnswerCases,
                         ::testing::Values(ConnectAnswerCase{"noApi", 5, 0}, ConnectAnswerCase{"api1", 5, 1},
                                           ConnectAnswerCase{"address0", 0, 0},
                                           ConnectAnswerCase{"address126Api255", 126, 255}),
                         [](const auto& info) { return std::string(info.param.name); });

// No slave is plugged at 9. The request itself is still accepted, and the failure arrives later as
// the answer. By then the server object made for the attempt is gone, the connection list is empty
// and the state is what it was before the connect.
TEST_F(QuillonJobsTest, AConnectWithoutASlaveAnswersNoConnectionAndKeepsNothing) {
  auto quillon = NewQuillon();
  auto requester = RequesterOn(*quillon);
  ASSERT_TRUE(requester->SendConnect(u"c", 9));
  const auto error = ErrorAnswer(*requester, u"c");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->communicationError, u"noConnection");
  EXPECT_EQ(error->tag, u"Quillon");
  EXPECT_EQ(quillon->Core().GetState(), DtmState::CommunicationSet);
  EXPECT_EQ(host.LiveObjects(), 0);
  EXPECT_EQ(quillon->Core().JobHandler().GetConnectionList().Count(), 0u);
}

// The name is changed after the DTM was created but before it connects. This shows that the name
// is taken at the connect, where it is the third argument, and not kept from creation.
TEST_F(QuillonJobsTest, ANewInterfaceNameIsUsedByTheNextConnect) {
  auto quillon = NewQuillon();
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(quillon->SetItem(u"NOMEBLUETOOTH", com::Variant::Bstr(u"BT2"), &ok), S_OK);
  RequesterOn(*quillon)->Connect(5);
  EXPECT_EQ(CallsOf(DriverMethod::Connect).at(0).arguments.at(2), u"BT2");
}

// The stored port goes to the server as it stands, and the refusal is the server's own. So the
// connect call is on record with that text, yet no server object counts as connected and the
// requester is told noConnection.
TEST_F(QuillonJobsTest, ConnectionTextsThatNoSoundInterfaceTakesAreRefusedByTheServer) {
  auto quillon = NewQuillon();
  // An import refuses such a port; a line stored before it did still holds it.
  quillon->Core().GetPersistenceManager().GetRepository().SetValue(
      std::u16string(quillon::kSettings[quillon::kSerialPort].key), com::Variant::Bstr(u"../../dev/ttyS0"));
  auto requester = RequesterOn(*quillon);
  ASSERT_TRUE(requester->SendConnect(u"c", 5));
  const auto error = ErrorAnswer(*requester, u"c");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->communicationError, u"noConnection");
  EXPECT_EQ(CallsOf(DriverMethod::Connect).at(0).arguments.at(0), u"../../dev/ttyS0");  // passed on unchanged
  EXPECT_EQ(host.ConnectedObjects(), 0);
}

// One thread keeps rewriting the interface name while the test thread opens and closes 20
// connections. Each recorded connect must carry one of the two names in full, not a mixture of
// both or a half-written text.
TEST_F(QuillonJobsTest, ASettingChangedWhileConnectionsOpenIsTakenWhole) {
  auto quillon = NewQuillon();
  auto requester = RequesterOn(*quillon);
  VARIANT_BOOL set = VARIANT_FALSE;
  // The name is set once before the thread starts. Without this the first connect could still
  // carry the default NomeBluetooth, which the check at the end would reject.
  ASSERT_EQ(quillon->SetItem(u"NOMEBLUETOOTH", com::Variant::Bstr(u"Interface-A"), &set), S_OK);
  std::atomic<bool> stop{false};
  std::thread frameThread([&] {
    for (int i = 0; !stop; ++i) {
      VARIANT_BOOL ok = VARIANT_FALSE;
      quillon->SetItem(u"NOMEBLUETOOTH", com::Variant::Bstr(i % 2 ? u"Interface-A" : u"Interface-B"), &ok);
    }
  });
  for (int i = 0; i < 20; ++i) requester->Disconnect(requester->Connect(5));
  // The writer is stopped and joined before the recorded calls are examined, so no setting changes
  // while they are checked, and the thread does not outlive the locals it captured by reference.
  stop = true;
  frameThread.join();
  for (const auto& call : CallsOf(DriverMethod::Connect))
    EXPECT_TRUE(call.arguments.at(2) == u"Interface-A" || call.arguments.at(2) == u"Interface-B")
        << Narrow(call.arguments.at(2));
}

// In each round both reads are sent before either answer is awaited, so they are under way
// together. Ids such as a0 and b0 tie each answer to its request, and the different slave values
// reveal any mix-up between the two connections.
TEST_F(QuillonJobsTest, TwoDevicesEachReadTheirOwnSlaveInterleaved) {
  auto quillon = NewQuillon();
  auto first = RequesterOn(*quillon);
  auto second = RequesterOn(*quillon);
  const std::u16string a = first->Connect(5);
  const std::u16string b = second->Connect(7);
  for (int round = 0; round < 3; ++round) {
    const std::u16string ia = u"a" + com::FormatDecimal(round), ib = u"b" + com::FormatDecimal(round);
    ASSERT_TRUE(first->SendRead(ia, a, 3, 9));
    ASSERT_TRUE(second->SendRead(ib, b, 3, 9));
    const auto ma = first->Message(ia);
    const auto mb = second->Message(ib);
    ASSERT_TRUE(ma && std::holds_alternative<ReadResponse>(*ma));
    ASSERT_TRUE(mb && std::holds_alternative<ReadResponse>(*mb));
    EXPECT_EQ(std::get<ReadResponse>(*ma).byteArray, com::BytesToHex(kValue5));
    EXPECT_EQ(std::get<ReadResponse>(*mb).byteArray, com::BytesToHex(kValue7));
  }
  // Three rounds with one read per slave give exactly three accesses on each, so no read was
  // repeated or went to the other address.
  EXPECT_EQ(bus.AccessLog(5).size(), 3u);
  EXPECT_EQ(bus.AccessLog(7).size(), 3u);

  // Closing the first connection leaves the second one working and the DTM online.
  first->Disconnect(a);
  // The DTM stays Online as long as one connection is open, and only the closed connection's
  // server object is gone. Closing the second one brings the state back to CommunicationSet and
  // the object count to 0.
  EXPECT_EQ(quillon->Core().GetState(), DtmState::Online);
  EXPECT_EQ(second->Read(b, 3, 9), com::BytesToHex(kValue7));
  EXPECT_EQ(host.LiveObjects(), 1);
  second->Disconnect(b);
  EXPECT_EQ(quillon->Core().GetState(), DtmState::CommunicationSet);
  EXPECT_EQ(host.LiveObjects(), 0);
}

// The limit of ten pending transactions is counted over both instances together. Six go to the
// first and four to the second; the next is then refused on the second, although it holds only
// four itself, and on the first as well.
TEST_F(QuillonJobsTest, TenTransactionsArePendingOverTwoInstancesAndTheEleventhIsRefused) {
  auto q1 = NewQuillon(true, u"Q1");
  auto q2 = NewQuillon(true, u"Q2");
  auto r1 = RequesterOn(*q1);
  auto r2 = RequesterOn(*q2);
  const std::u16string c1 = r1->Connect(5);
  const std::u16string c2 = r2->Connect(7);
  host.HangMethod(DriverMethod::Read);

  std::vector<std::pair<Requester*, std::u16string>> sent;
  for (int i = 0; i < 10; ++i) {
    Requester& requester = i < 6 ? *r1 : *r2;
    const std::u16string id = u"t" + com::FormatDecimal(i);
    ASSERT_TRUE(requester.SendRead(id, i < 6 ? c1 : c2, 3, 9)) << i;
    sent.emplace_back(&requester, id);
  }
  // Only two calls are held although ten were accepted: each connection passes one read to the
  // driver and the rest queue behind it. Waiting for both makes sure that nothing has been
  // answered when the count is checked.
  ASSERT_TRUE(host.WaitForHungCalls(2, 5s));
  EXPECT_EQ(CPendingTransaction::Current(), 10);
  EXPECT_FALSE(r2->SendRead(u"eleventh", c2, 3, 9));
  EXPECT_FALSE(r1->SendWrite(u"twelfth", c1, 1, 21, u"01"));
  // A refused request must not raise the count, or places would be lost with each refusal.
  EXPECT_EQ(CPendingTransaction::Current(), 10);

  host.ReleaseMethod(DriverMethod::Read);
  for (auto& [requester, id] : sent) {
    const auto message = requester->Message(id);
    ASSERT_TRUE(message && std::holds_alternative<ReadResponse>(*message)) << Narrow(id);
  }
  // The refusal was given in the return value of the request, so no answer may follow for that id.
  // Once the ten answers are in, all places are free again and a further read is accepted.
  EXPECT_FALSE(r2->Answer(u"eleventh", 50ms));
  EXPECT_EQ(CPendingTransaction::Current(), 0);
  EXPECT_EQ(r1->Read(c1, 3, 9), com::BytesToHex(kValue5));
}

// A place in the pending count has to be given back on every path that ends without a run: when
// the request is refused outright, and when it was accepted but its connection closes first. A
// lost place would lower the limit for every instance in the process.
TEST_F(QuillonJobsTest, RefusedAndNeverRunTransactionsKeepNoPendingPlace) {
  auto quillon = NewQuillon();
  auto requester = RequesterOn(*quillon);
  const std::u16string reference = requester->Connect(5);
  // Unknown connection, a document with no request, not XML: refused, no place kept.
  EXPECT_FALSE(requester->SendRead(u"x", u"no-such-connection", 3, 9));
  // This starts as TRUE, so the FALSE found after the first call must have been written by the
  // channel.
  VARIANT_BOOL accepted = VARIANT_TRUE;
  ChannelOf(*quillon)->TransactionRequest(u"y", CDPV1XMLBuilder::Build(DisconnectRequest{reference}),
                                          &accepted);
  EXPECT_EQ(accepted, VARIANT_FALSE);
  ChannelOf(*quillon)->TransactionRequest(u"z", u"<FDT", &accepted);
  EXPECT_EQ(accepted, VARIANT_FALSE);
  EXPECT_EQ(CPendingTransaction::Current(), 0);

  // Accepted transactions whose connection closes before they run: each still gives its place back.
  host.HangMethod(DriverMethod::Read);
  ASSERT_TRUE(requester->SendRead(u"held", reference, 3, 9));
  ASSERT_TRUE(host.WaitForHungCalls(1, 5s));
  // These three wait behind the held read, and the disconnect is sent while that read is still
  // held. Only then is the driver let go.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(requester->SendRead(u"q" + com::FormatDecimal(i), reference, 3, 9));
  ASSERT_TRUE(requester->SendDisconnect(u"bye", reference));
  host.ReleaseMethod(DriverMethod::Read);
  ASSERT_TRUE(requester->Answer(u"bye"));
  // The answer to the disconnect alone does not show that the queued transactions have given their
  // places back, so the count is taken once the job handler is idle.
  quillon->Core().JobHandler().WaitIdle();
  EXPECT_EQ(CPendingTransaction::Current(), 0);
}

struct ReadTextCase {
  const char* name;
  std::u16string driverText;
  std::optional<std::u16string> byteArray;  // nullopt: the answer is unknownError
};

class QuillonReadTextCases : public QuillonJobsTest, public ::testing::WithParamInterface<ReadTextCase> {};

// The slave is made to answer with a fixed text, which must be whole hex bytes. Lower case 0a1b is
// accepted and comes out as 0A1B, while ABC, with three digits, and zz end as unknownError.
TEST_P(QuillonReadTextCases, TheDriversTextBecomesBytesOrUnknownError) {
  auto quillon = NewQuillon();
  auto requester = RequesterOn(*quillon);
  const std::u16string reference = requester->Connect(5);
  bus.AnswerReadsWith(5, GetParam().driverText);
  ASSERT_TRUE(requester->SendRead(u"r", reference, 3, 9));
  const auto message = requester->Message(u"r");
  ASSERT_TRUE(message);
  if (GetParam().byteArray) {
    ASSERT_TRUE(std::holds_alternative<ReadResponse>(*message));
    // An empty text is a success without bytes. The answer may show this as an absent byteArray or
    // as an empty one, and both pass.
    EXPECT_EQ(std::get<ReadResponse>(*message).byteArray.value_or(u""), *GetParam().byteArray);
  } else {
    ASSERT_TRUE(std::holds_alternative<CommunicationError>(*message));
    EXPECT_EQ(std::get<CommunicationError>(*message).communicationError, u"unknownError");
  }
  EXPECT_EQ(CPendingTransaction::Current(), 0);
  // With the injected text removed, the same connection reads the real value again, so an unusable
  // text costs one transaction and not the link.
  bus.ClearInjection(5);
  EXPECT_EQ(requester->Read(reference, 3, 9), com::BytesToHex(kValue5));
}

INSTANTIATE_TEST_SUITE_P(Texts, QuillonReadTextCases,
                         ::testing::Values(ReadTextCase{"upper", u"0A1B", u"0A1B"},
                                           ReadTextCase{"lower", u"0a1b", u"0A1B"},
                                           ReadTextCase{"empty", u"", u""},
                                           ReadTextCase{"odd", u"ABC", std::nullopt},
                                           ReadTextCase{"notHex", u"zz", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// Read and write are made to fail in turn, each switched back before the next, so one failure
// cannot hide the other. The same connection reference is used throughout, and both methods work
// on it afterwards without a new connect.
TEST_F(QuillonJobsTest, AFailingDriverEndsTheTransactionAsUnknownErrorAndTheNextOneWorks) {
  auto quillon = NewQuillon();
  auto requester = RequesterOn(*quillon);
  const std::u16string reference = requester->Connect(5);
  for (const DriverMethod method : {DriverMethod::Read, DriverMethod::Write}) {
    host.FailMethod(method, true);
    const std::u16string id = sim::DriverMethodName(method);
    ASSERT_TRUE(method == DriverMethod::Read ? requester->SendRead(id, reference, 3, 9)
                                             : requester->SendWrite(id, reference, 1, 21, u"55"));
    const auto error = ErrorAnswer(*requester, id);
    ASSERT_TRUE(error) << Narrow(id);
    EXPECT_EQ(error->communicationError, u"unknownError");
    EXPECT_EQ(error->tag, u"Quillon");
    host.FailMethod(method, false);
  }
  EXPECT_EQ(requester->Read(reference, 3, 9), com::BytesToHex(kValue5));
  EXPECT_TRUE(requester->Write(reference, 1, 21, u"55"));
  EXPECT_EQ(CPendingTransaction::Current(), 0);
}

// A read or write the device itself refuses answers with the device's DP-V1 error in the answer's
// errorCode (decode 0x80, code 1, code 2), so the requester can name the device's reason; the device
// keeps its value and the next write works.
TEST_F(QuillonJobsTest, ADeviceRefusalComesBackAsItsDpv1ErrorCode) {
  auto quillon = NewQuillon();
  auto requester = RequesterOn(*quillon);
  const std::u16string reference = requester->Connect(5);
  const struct {
    const char16_t* value;
    const char16_t* errorCode;
  } cases[] = {{u"5555", u"80B100"}, {u"", nullptr}};  // too long; a value that is no bytes
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.value));
    // The value is part of the id, which gives w5555 and w, so each answer can be told from the
    // other.
    const std::u16string id = u"w" + std::u16string(c.value);
    ASSERT_TRUE(requester->SendWrite(id, reference, 1, 21, c.value));
    const auto message = requester->Message(id);
    ASSERT_TRUE(message);
    if (c.errorCode) {
      ASSERT_TRUE(std::holds_alternative<WriteResponse>(*message));
      const auto& answer = std::get<WriteResponse>(*message);
      EXPECT_EQ(answer.errorCode, c.errorCode);
      // The refusal is a WriteResponse that names the parameter it belongs to, slot 1 and index
      // 21, and not a communication error.
      EXPECT_EQ(std::make_pair(answer.slot, answer.index), std::make_pair(std::uint8_t{1}, std::uint8_t{21}));
    } else {
      // Not the device's refusal: the driver tells no DP-V1 error.
      ASSERT_TRUE(std::holds_alternative<CommunicationError>(*message));
      EXPECT_EQ(std::get<CommunicationError>(*message).communicationError, u"unknownError");
    }
  }
  // Neither write took effect: the byte is still the 08 set by the fixture.
  EXPECT_EQ(bus.Value(5, 1, 21), (com::Bytes{0x08}));
  // A read the device answers with its error: the answer carries it, and no bytes.
  bus.FailParameter(5, 3, 9);
  ASSERT_TRUE(requester->SendRead(u"r", reference, 3, 9));
  const auto read = requester->Message(u"r");
  ASSERT_TRUE(read && std::holds_alternative<ReadResponse>(*read));
  EXPECT_EQ(std::get<ReadResponse>(*read).errorCode, u"80A000");
  EXPECT_FALSE(std::get<ReadResponse>(*read).byteArray);
  bus.ClearInjection(5);
  EXPECT_TRUE(requester->Write(reference, 1, 21, u"55"));
  EXPECT_EQ(CPendingTransaction::Current(), 0);
}

// The limit is tested from both sides with a clock that moves only when told. At 299 ms the read
// must still be open, and 1 ms later, at the limit of 300, it must fail.
TEST_F(QuillonJobsTest, ADriverThatHangsFailsTheTransactionWithinTheConnectTimeAndTheNextOneWorks) {
  std::u16string reference;
  auto requester = ConnectedWithCallLimit(reference);
  // The count of abandoned threads covers the whole process, so the test compares with the value
  // found at the start and not with 0.
  const int abandonedBefore = CCallThread::Abandoned();
  timing::ManualClock clock;
  host.HangMethod(DriverMethod::Read);
  ASSERT_TRUE(requester->SendRead(u"hung", reference, 3, 9));
  ASSERT_TRUE(host.WaitForHungCalls(1, 5s));
  clock.Advance(299ms);
  EXPECT_FALSE(requester->Answer(u"hung", 20ms)) << "failed before its time";
  clock.Advance(1ms);
  const auto error = ErrorAnswer(*requester, u"hung", 5s);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->communicationError, u"unknownError");
  EXPECT_EQ(CCallThread::Abandoned(), abandonedBefore + 1) << "the hung call keeps its thread";
  EXPECT_EQ(CPendingTransaction::Current(), 0);

  host.ReleaseMethod(DriverMethod::Read);
  // The read uses the old reference although the server object behind it was given up, so the link
  // has to connect a fresh object by itself.
  EXPECT_EQ(requester->Read(reference, 3, 9), com::BytesToHex(kValue5));
  // The abandoned server object goes once its call returns; the connection has a fresh one.
  for (int i = 0; i < 100 && host.LiveObjects() != 1; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(host.LiveObjects(), 1);
  requester->Disconnect(reference);
  EXPECT_EQ(host.LiveObjects(), 0);
}

struct HangingDriverCase {
  const char* name;
  bool whole;  // every call of the driver hangs, else its reads and connects
};

void PrintTo(const HangingDriverCase& c, std::ostream* out) {
  *out << c.name;
}

class QuillonDisconnectOnAHangingDriver : public QuillonJobsTest,
                                          public ::testing::WithParamInterface<HangingDriverCase> {};

// The child's disconnect runs on the handler's thread, which every child of the channel shares: it
// waits neither for a connect nor for a call to the server object whose read was abandoned.
TEST_P(QuillonDisconnectOnAHangingDriver, ADisconnectAfterATimeoutEndsAtOnceWithoutCallingTheHangingDriver) {
  std::u16string reference;
  auto requester = ConnectedWithCallLimit(reference);
  timing::ManualClock clock;
  // Either way, a reconnect would be held as well. If the disconnect tried to reconnect first,
  // this would show as a second held call, and since the clock no longer moves, the disconnect
  // would get no answer.
  if (GetParam().whole) {
    host.HangInterface(u"NomeBluetooth");
  } else {
    host.HangMethod(DriverMethod::Read);
    host.HangMethod(DriverMethod::Connect);
  }
  ASSERT_TRUE(requester->SendRead(u"hung", reference, 3, 9));
  ASSERT_TRUE(host.WaitForHungCalls(1, 5s));
  clock.Advance(300ms);
  ASSERT_TRUE(ErrorAnswer(*requester, u"hung", 5s));

  ASSERT_TRUE(requester->SendDisconnect(u"bye", reference));
  const auto answer = requester->Message(u"bye", 5s);  // the clock stands still
  ASSERT_TRUE(answer && std::holds_alternative<DisconnectResponse>(*answer)) << "the disconnect waited";
  // The abandoned read is still held and counts as one, so a second held call could only be a new
  // call to the driver.
  EXPECT_FALSE(host.WaitForHungCalls(2, 50ms)) << "the disconnect called the driver again";
  EXPECT_EQ(quillons.back()->Core().GetState(), DtmState::CommunicationSet);
}

INSTANTIATE_TEST_SUITE_P(Drivers, QuillonDisconnectOnAHangingDriver,
                         ::testing::Values(HangingDriverCase{"ReadsAndConnectsHang", false},
                                           HangingDriverCase{"EveryCallHangs", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Calls are grouped by server object, connects included. Two connections must give two objects
// with one thread each, the two threads must differ, and neither may be the thread that sends the
// requests.
TEST_F(QuillonJobsTest, EveryCallOfAConnectionRunsOnTheOneThreadOfItsLink) {
  auto quillon = NewQuillon();
  auto requester = RequesterOn(*quillon);
  const std::u16string first = requester->Connect(5);
  const std::u16string second = requester->Connect(7);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(requester->Read(first, 3, 9), com::BytesToHex(kValue5));
    EXPECT_EQ(requester->Read(second, 3, 9), com::BytesToHex(kValue7));
    EXPECT_TRUE(requester->Write(first, 1, 21, u"55"));
  }
  std::map<int, std::set<std::thread::id>> threads;  // by server object
  for (const auto& call : host.Calls()) threads[call.objectId].insert(call.thread);
  ASSERT_EQ(threads.size(), 2u);
  std::set<std::thread::id> all;
  for (const auto& [object, ids] : threads) {
    EXPECT_EQ(ids.size(), 1u) << "server object " << object << " was called on a thread per call";
    all.insert(ids.begin(), ids.end());
  }
  EXPECT_EQ(all.size(), 2u) << "two connections share a thread";
  EXPECT_FALSE(all.contains(std::this_thread::get_id()));
}

TEST_F(QuillonJobsTest, AbandonedCallsAreBoundedAndAtTheBoundACallFailsAtOnceWithoutReachingTheServer) {
  std::u16string reference;
  auto requester = ConnectedWithCallLimit(reference);
  const int before = CCallThread::Abandoned();
  timing::ManualClock clock;
  host.HangMethod(DriverMethod::Read);
  // The bound is the link's own: threads other links abandoned do not count.
  for (int k = 0; k < CCallThread::kMaxAbandoned; ++k) {
    const std::u16string id = u"hung" + com::FormatDecimal(k);
    ASSERT_TRUE(requester->SendRead(id, reference, 3, 9));
    ASSERT_TRUE(host.WaitForHungCalls(static_cast<std::size_t>(k + 1), 5s));
    clock.Advance(300ms);
    ASSERT_TRUE(ErrorAnswer(*requester, id, 5s)) << "hung call " << k;
  }
  EXPECT_EQ(CCallThread::Abandoned(), before + CCallThread::kMaxAbandoned);
  const auto callsBefore = host.Calls().size();
  const int createdBefore = host.CreatedObjects();
  // The clock is not advanced after this request. An error can come only if the link gives up
  // without waiting for the time limit, and the unchanged numbers of calls and created objects
  // show that it did not try the server.
  ASSERT_TRUE(requester->SendRead(u"refused", reference, 3, 9));
  const auto refused = ErrorAnswer(*requester, u"refused", 5s);
  ASSERT_TRUE(refused) << "no answer at the bound";
  EXPECT_EQ(refused->communicationError, u"unknownError");
  EXPECT_EQ(host.Calls().size(), callsBefore) << "the server was called at the bound";
  EXPECT_EQ(host.CreatedObjects(), createdBefore);
  EXPECT_EQ(CPendingTransaction::Current(), 0);

  host.ReleaseMethod(DriverMethod::Read);
  // An abandoned thread ends only after its held call has returned, so the count is polled for up
  // to five seconds, 500 times 10 ms. The link then has room again, and the old reference reads as
  // before.
  for (int i = 0; i < 500 && CCallThread::Abandoned() != before; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(CCallThread::Abandoned(), before) << "an abandoned thread did not end with its call";
  EXPECT_EQ(requester->Read(reference, 3, 9), com::BytesToHex(kValue5));
}

// Waits for the answer `id` while the driver holds every call that reaches it: each newly held call
// is let pass its time limit `limit`. `held` counts the calls the driver holds, before and after.
std::optional<std::u16string> AnswerThroughHungCalls(Requester& requester, const std::u16string& id,
                                                     sim::CDriverServerHost& host, std::size_t& held,
                                                     timing::ManualClock& clock,
                                                     std::chrono::milliseconds limit) {
  // The deadline runs on the real clock, since the manual one moves only when this loop advances
  // it. Should neither a new held call nor the answer appear within ten seconds, the result is
  // empty and the caller's assertion fails.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    // Earlier calls remain held, so a new one is recognised by the total: with three held, the
    // loop waits for four. One request may run into several held calls, and each gets its own full
    // limit before the answer is looked for.
    if (host.WaitForHungCalls(held + 1, 1ms)) {
      ++held;
      clock.Advance(limit);
    } else if (auto answer = requester.Answer(id, 1ms)) {
      return answer;
    }
  }
  return std::nullopt;
}

TEST_F(QuillonJobsTest, RetriedConnectsAndScansOnAHangingDriverAbandonAtMostTheBoundOfThreads) {
  constexpr int kBound = CCallThread::kMaxAbandonedShared;
  std::u16string unused;
  auto hanging = ConnectedWithCallLimit(unused);
  // The interface is renamed after the first connection was made on the default one. Only the
  // connects and scans that follow use the hanging interface.
  ImportSetting(*quillons.back(), u"Interface", u"Hanging");
  const auto scan = ChannelOf(*quillons.back()).As<fdt::IFdtChannelScan>();
  const int before = CCallThread::Abandoned();
  timing::ManualClock clock;
  host.HangInterface(u"Hanging");

  // Every connect and every scan makes links of its own; past the bound they fail without a call.
  std::size_t held = 0;
  // Running up to and including kBound gives one round more than the bound, each with a connect
  // and a scan. The bound is thus surely passed, and the later requests show that they still get
  // an answer.
  for (int k = 0; k <= kBound; ++k) {
    const std::u16string connect = u"connect" + com::FormatDecimal(k);
    ASSERT_TRUE(hanging->SendConnect(connect, 5));
    ASSERT_TRUE(AnswerThroughHungCalls(*hanging, connect, host, held, clock, 300ms)) << "connect " << k;
    const std::u16string scanId = u"scan" + com::FormatDecimal(k);
    VARIANT_BOOL accepted = VARIANT_FALSE;
    ASSERT_EQ(scan->ScanRequest(hanging.get(), scanId, kAllAddresses, &accepted), S_OK);
    ASSERT_EQ(accepted, VARIANT_TRUE);
    ASSERT_TRUE(AnswerThroughHungCalls(*hanging, scanId, host, held, clock, 300ms)) << "scan " << k;
  }
  // Both numbers must equal the bound exactly: that many threads were given up, and that many
  // calls reached the driver. Every later connect or scan ended without adding to either.
  EXPECT_EQ(CCallThread::Abandoned() - before, kBound) << "the threads grew past the bound";
  EXPECT_EQ(held, static_cast<std::size_t>(kBound));
  EXPECT_FALSE(host.WaitForHungCalls(held + 1, 50ms)) << "a call reached the driver at the bound";

  // Another QuillonDTM connects, reads and scans meanwhile.
  auto healthy = RequesterOn(*NewQuillon(true, u"Quillon2"));
  // This instance keeps the default interface name, which does not hang. Its connect and read must
  // work while all the abandoned calls are still held.
  const std::u16string reference = healthy->Connect(7);
  EXPECT_EQ(healthy->Read(reference, 3, 9), com::BytesToHex(kValue7));
  VARIANT_BOOL accepted = VARIANT_FALSE;
  // The newest instance is now the healthy one, so quillons.back() no longer means the hanging
  // QuillonDTM, whose scan interface was taken earlier.
  const auto healthyScan = ChannelOf(*quillons.back()).As<fdt::IFdtChannelScan>();
  ASSERT_EQ(healthyScan->ScanRequest(healthy.get(), u"scan", kAllAddresses, &accepted), S_OK);
  ASSERT_EQ(accepted, VARIANT_TRUE);
  std::optional<std::u16string> found;  // its progress steps wait on the clock
  // The answer is awaited while the clock is moved in 5 ms steps. With a clock standing still, the
  // scan would not get past its progress steps.
  krn::test::RunWhileAdvancing(clock, 5ms, [&] { found = healthy->Answer(u"scan"); });
  ASSERT_TRUE(found) << "the healthy QuillonDTM could not scan";
  // The two stations found are the slaves the fixture plugged at 5 and 7.
  EXPECT_EQ(fdt::scan::ParseScanIdentifications(*found).identifications.size(), 2u);

  // Once the driver answers, the threads end and the hanging QuillonDTM connects again.
  host.ReleaseInterface(u"Hanging");
  for (int i = 0; i < 500 && CCallThread::Abandoned() != before; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(CCallThread::Abandoned(), before) << "an abandoned thread did not end with its call";
  hanging->Connect(5);
}

// An Abort lets the slave's connection go at once, not at the next connect or the release: the read
// under way ends as aborted once the driver answers, the read queued behind it never reaches the
// driver, and the frame's call waits for neither.
TEST_F(QuillonJobsTest, AnAbortClosesTheLinkAndTheSlavesConnectionAtOnceAndItsTransactionsEndAsAborted) {
  // One read is held in the driver and a second waits behind it when the abort comes, so both
  // kinds of unfinished transaction are covered. A request sent after the abort is refused even
  // though the held call has not returned.
  auto quillon = NewQuillon();
  auto requester = RequesterOn(*quillon);
  const std::u16string reference = requester->Connect(5);
  host.HangMethod(DriverMethod::Read);
  ASSERT_TRUE(requester->SendRead(u"held", reference, 3, 9));
  ASSERT_TRUE(host.WaitForHungCalls(1, 5s));
  ASSERT_TRUE(requester->SendRead(u"queued", reference, 3, 9));

  ASSERT_EQ(ChannelOf(*quillon)->Abort(reference), S_OK);  // returns with the read still held
  EXPECT_FALSE(requester->SendRead(u"after", reference, 3, 9));
  host.ReleaseMethod(DriverMethod::Read);
  // The disconnect can reach the server only after the held read has returned, so the test waits
  // for it and does not expect it straight after the abort.
  EXPECT_TRUE(krn::test::WaitUntil([&] { return host.ConnectedObjects() == 0; }))
      << "the slave's connection stays taken";
  EXPECT_TRUE(krn::test::WaitUntil([&] { return requester->Aborts().size() == 2; }));
  // The same reference appears twice because the requester is told once for each of the two
  // transactions, not once for the connection.
  EXPECT_EQ(requester->Aborts(), (std::vector<std::u16string>{reference, reference}));
  EXPECT_FALSE(requester->Answer(u"held", 50ms)) << "an aborted read was answered";
  EXPECT_FALSE(requester->Answer(u"queued", 0ms)) << "an aborted read was answered";
  EXPECT_EQ(CallsOf(DriverMethod::Read).size(), 1u) << "a read of the aborted connection reached the driver";
  EXPECT_EQ(CallsOf(DriverMethod::Disconnect).size(), 1u);
  EXPECT_EQ(CPendingTransaction::Current(), 0);

  const std::u16string next = requester->Connect(7);
  EXPECT_EQ(requester->Read(next, 3, 9), com::BytesToHex(kValue7));
  // The count is still one after a new connect, so the abort itself closed the old connection and
  // nothing was left for the next connect to clean up.
  EXPECT_EQ(CallsOf(DriverMethod::Disconnect).size(), 1u);
}

TEST_F(QuillonJobsTest, AServerThatCannotBeCreatedRefusesTheConnect) {
  auto quillon = NewQuillon();
  auto requester = RequesterOn(*quillon);
  // Just one creation fails. The first connect ends with noConnection and no connect call on
  // record, as there was no object to call; the second one, on the same requester, succeeds.
  host.FailCreations(1);
  ASSERT_TRUE(requester->SendConnect(u"c", 5));
  const auto error = ErrorAnswer(*requester, u"c");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->communicationError, u"noConnection");
  EXPECT_TRUE(CallsOf(DriverMethod::Connect).empty());
  requester->Connect(5);
}

}  // namespace
}  // namespace quillon_test
