/*
 * Drives DP-V1 connects, reads and writes through the chain of utilities, access, provider, DTM
 * status and channel, and checks what reaches the channel and what comes back. A request goes down
 * the chain as XML, the scripted channel records it and answers through its callback, and the call
 * returns a value or raises an exception whose code CodeOf picks out. The links must be made
 * first, and a connection opened before a read or write can succeed. The binding tests build the
 * chain by hand to leave links out; the fixture tests start from a complete one. Timeout and abort
 * are triggered from a second thread, because the calling thread is blocked in its wait.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "com/errors.h"
#include "com/guid.h"
#include "com/text.h"
#include "dtmbase/dpv1/communication_provider.h"
#include "dtmbase/dpv1/dpv1_access_synchron.h"
#include "dtmbase/dpv1/profibus_pa_utilities.h"
#include "tests/platform/dtmbase/dpv1/dpv1_test_support.h"
#include "tests/platform/dtmbase/dpv1/scripted_channel.h"
#include "timing/clock.h"

namespace {

using namespace std::chrono_literals;
using namespace fdt::dpv1;

// Each test gets a fully linked chain without a connection. The limit of two seconds bounds how
// long an unexpectedly silent channel can hold up a test.
class Dpv1Access : public ::testing::Test {
 protected:
  Dpv1Access() {
    provider.Initialize(&status);
    access.Bind(provider);
    access.SetResponseTimeout(2s);
    utilities.Bind(access);
  }
  // ASSERT_TRUE leaves only this helper, not the test that called it; a failed connect is
  // reported, but the test runs on. The connect is request 1 in the channel's record, which the
  // counts in the tests include.
  void Connect() {
    utilities.OpenDeviceConnection(5, 0, u"PT 101");
    ASSERT_TRUE(utilities.IsConnected());
  }
  // Answers every read with `answer(request)`.
  void AnswerReads(std::function<Message(const ReadRequest&)> answer) {
    // The script stays in place until it is replaced and serves transactions only, not connects or
    // disconnects. std::get throws if the transaction is not a read, so a test that writes needs a
    // script of its own.
    channel->script = [answer = std::move(answer)](const Message& m) -> std::optional<std::u16string> {
      return CScriptedChannel::Build(answer(std::get<ReadRequest>(m)));
    };
  }
  std::size_t RequestCount() const { return channel->Requests().size(); }

  // Members are destroyed in reverse order: the utilities go before the access, the access before
  // the provider, and the provider before the status whose address it was given.
  com::ComPtr<CScriptedChannel> channel{new CScriptedChannel};
  CDTMStatusStub status{channel};
  CCommunicationProvider provider;
  CDPV1AccessSynchron access;
  CProfibusPAUtilities utilities;
};

TEST(Dpv1Binding, AProviderNeedsTheDtmStatus) {
  CCommunicationProvider provider;
  try {
    // The null status has to be refused with an exception, and the provider must not count as
    // initialised afterwards.
    provider.Initialize(nullptr);
    FAIL() << "a provider without a DTM";
  } catch (const CBaseException& e) {
    EXPECT_EQ(e.GetDescription(), u"poDTMStatus == NULL");
  }
  EXPECT_FALSE(provider.IsInitialized());
}

TEST(Dpv1Binding, EveryMissingLinkIsClassNotInitialized) {
  CProfibusPAUtilities unbound;
  EXPECT_FALSE(unbound.IsConnected());
  EXPECT_EQ(CodeOf([&] { unbound.OpenDeviceConnection(5); }), ERR_NOT_INITIALIZED);
  EXPECT_EQ(CodeOf([&] { unbound.ReadFromDevice(1, 2); }), ERR_NOT_INITIALIZED);
  EXPECT_EQ(CodeOf([&] { unbound.WriteToDevice(1, 2, u"00"); }), ERR_NOT_INITIALIZED);

  // From here one link is added at a time, and the same call must fail with the same code until
  // the chain is complete.
  CDPV1AccessSynchron access;
  unbound.Bind(access);
  EXPECT_EQ(CodeOf([&] { unbound.OpenDeviceConnection(5); }),
            ERR_NOT_INITIALIZED);  // access without provider

  CDTMStatusStub noChannel;
  // Held by pointer so that the test can destroy the provider while the access is still bound to
  // it.
  auto provider = std::make_unique<CCommunicationProvider>();
  access.Bind(*provider);
  EXPECT_EQ(CodeOf([&] { unbound.OpenDeviceConnection(5); }),
            ERR_NOT_INITIALIZED);  // provider not initialised
  provider->Initialize(&noChannel);
  EXPECT_EQ(CodeOf([&] { unbound.OpenDeviceConnection(5); }), ERR_NOT_INITIALIZED);  // no channel set
  provider.reset();
  // The access has to notice that its provider is gone; otherwise the next call would go through a
  // dangling pointer.
  EXPECT_FALSE(access.IsBound());
  EXPECT_EQ(CodeOf([&] { unbound.OpenDeviceConnection(5); }), ERR_NOT_INITIALIZED);  // provider gone
}

TEST(Dpv1Binding, UtilitiesOutlivingTheirAccessAreUnbound) {
  CProfibusPAUtilities utilities;
  {
    // The inner scope ends the access while the utilities are still bound to it, the same
    // situation one link higher up.
    CDPV1AccessSynchron access;
    utilities.Bind(access);
  }
  EXPECT_FALSE(utilities.IsConnected());
  EXPECT_EQ(CodeOf([&] { utilities.ReadFromDevice(1, 2); }), ERR_NOT_INITIALIZED);
}

TEST(Dpv1Binding, TheAnswerLimitDefaultsToTenSecondsAndStaysFinite) {
  CDPV1AccessSynchron access;
  EXPECT_EQ(access.GetResponseTimeout(), 10s);
  // The limit is clamped to the range from 1 ms to 24 h. Zero becomes 1 ms, and
  // milliseconds::max(), which would overflow when added to a point in time, becomes 24 h.
  access.SetResponseTimeout(0ms);
  EXPECT_EQ(access.GetResponseTimeout(), 1ms);
  access.SetResponseTimeout(std::chrono::milliseconds::max());
  EXPECT_EQ(access.GetResponseTimeout(), 24h);
}

TEST_F(Dpv1Access, TheConnectRequestCarriesBusAddressApiAndTagAndKeepsTheReference) {
  Connect();
  ASSERT_EQ(RequestCount(), 1u);
  EXPECT_EQ(channel->Requests()[0].message, Message(ConnectRequest{5, 0, u"PT 101"}));
  AnswerReads([](const ReadRequest& r) {
    return ReadResponse{r.communicationReference, r.slot, r.index, u"", u"00"};
  });
  utilities.ReadFromDevice(1, 2);
  // The reference comes from the connect answer and must reappear in each later request, since the
  // channel knows the connection by it.
  EXPECT_EQ(std::get<ReadRequest>(channel->Requests().back().message).communicationReference,
            CScriptedChannel::kReference);
}

TEST_F(Dpv1Access, AFailedConnectRaisesAndLeavesNoConnection) {
  struct Case {
    std::u16string answer;
    std::uint16_t code;
  };
  // In order: a communication error, a connect answer with an error code, one with an empty
  // reference, an answer of the wrong kind, and a handwritten one with nothing but the bus
  // address. They run on the same objects, so one failed connect must not block the next attempt.
  const Case cases[] = {
      {CScriptedChannel::Build(CommunicationError{u"noConnection", u"Quillon"}), ERR_FDT_COMMUNICATION},
      {CScriptedChannel::Build(ConnectResponse{u"r", 5, 0, u"000001"}), ERR_DPV1_ERROR_CODE},
      {CScriptedChannel::Build(ConnectResponse{u"", 5, 0}), ERR_MISSING_ATTRIBUTE},
      {CScriptedChannel::Build(DisconnectResponse{u"r", 5, 0}), ERR_INVALID_XML},
      {u"<FDT><ConnectResponse busAddress='5'/></FDT>", ERR_MISSING_ATTRIBUTE},
  };
  for (const Case& c : cases) {
    channel->connectAnswer = c.answer;
    EXPECT_EQ(CodeOf([&] { utilities.OpenDeviceConnection(5); }), c.code) << Narrow(c.answer);
    EXPECT_FALSE(utilities.IsConnected());
  }
  // A failed connect reports no state at all, not even GoingOnline.
  EXPECT_TRUE(status.States().empty());
}

// Each read answer as a channel might give it, and what the read makes of it.
TEST_F(Dpv1Access, AReadReturnsTheByteArrayUnchangedOrRaisesTheAnswersCode) {
  struct Case {
    const char* what;
    std::function<Message(const ReadRequest&)> answer;
    std::u16string value;
    std::uint16_t code;
  };
  // The inner lambda captures by copy because it is called long after the arguments, which are
  // references here, have gone.
  const auto response = [](const std::u16string& errorCode, const std::optional<std::u16string>& data) {
    return [=](const ReadRequest& r) {
      return Message(ReadResponse{r.communicationReference, r.slot, r.index, errorCode, data});
    };
  };
  // An errorCode of 000000 and an empty one both mean success, while 000100 raises although data
  // came with it. Empty data is a valid result; a missing byteArray is an error. The last case
  // answers for index 10 when 9 was asked, so an answer must match the request's parameter.
  const Case cases[] = {
      {"data", response(u"000000", u"0A1B"), u"0A1B", 0},
      {"no errorCode", response(u"", u"0A1B"), u"0A1B", 0},
      {"empty data", response(u"000000", u""), u"", 0},
      {"data as given", response(u"000000", u"0a1b"), u"0a1b", 0},
      {"errorCode", response(u"000100", u"0A1B"), u"", ERR_DPV1_ERROR_CODE},
      {"no byteArray", response(u"000000", std::nullopt), u"", ERR_MISSING_ATTRIBUTE},
      {"communication error",
       [](const ReadRequest&) {
         return Message(CommunicationError{u"unknownError", u"Q"});
       },
       u"", ERR_FDT_COMMUNICATION},
      {"write answer",
       [](const ReadRequest& r) {
         return Message(WriteResponse{r.communicationReference, r.slot, r.index});
       },
       u"", ERR_INVALID_XML},
      {"another parameter",
       [](const ReadRequest& r) {
         return Message(
             ReadResponse{r.communicationReference, r.slot, std::uint8_t(r.index + 1), u"", u"0A"});
       },
       u"", ERR_INVALID_XML},
  };
  Connect();
  for (const Case& c : cases) {
    AnswerReads(c.answer);
    std::u16string value;
    // When the read raises, the assignment does not happen and the value stays empty, which is why
    // the error cases expect an empty string.
    EXPECT_EQ(CodeOf([&] { value = utilities.ReadFromDevice(3, 9); }), c.code) << c.what;
    EXPECT_EQ(value, c.value) << c.what;
  }
  // Plain text goes to the callback without passing the builder, to cover an answer that is no
  // XML.
  channel->script = [](const Message&) { return std::u16string(u"not a document"); };
  EXPECT_EQ(CodeOf([&] { utilities.ReadFromDevice(3, 9); }), ERR_INVALID_XML);
  // None of the failed reads may cost the connection; only the single call fails.
  EXPECT_TRUE(utilities.IsConnected());
}

TEST_F(Dpv1Access, AWriteSucceedsOnlyOnAnErrorFreeWriteAnswer) {
  struct Case {
    std::function<Message(const WriteRequest&)> answer;
    std::uint16_t code;
  };
  // An errorCode of "0" counts as free of error just like a missing one, so the check cannot
  // depend on a length of six digits; "0100" is an error.
  const Case cases[] = {
      {[](const WriteRequest& w) {
         return Message(WriteResponse{w.communicationReference, w.slot, w.index});
       },
       0},
      {[](const WriteRequest& w) {
         return Message(WriteResponse{w.communicationReference, w.slot, w.index, u"0"});
       },
       0},
      {[](const WriteRequest& w) {
         return Message(WriteResponse{w.communicationReference, w.slot, w.index, u"0100"});
       },
       ERR_DPV1_ERROR_CODE},
      {[](const WriteRequest&) {
         return Message(CommunicationError{u"unknownError", u"Q"});
       },
       ERR_FDT_COMMUNICATION},
      {[](const WriteRequest& w) {
         return Message(ReadResponse{w.communicationReference, w.slot, w.index, u"", u"00"});
       },
       ERR_INVALID_XML},
  };
  Connect();
  for (const Case& c : cases) {
    // Refers to the current case, so it is replaced at the start of each pass before anything is
    // sent.
    channel->script = [&](const Message& m) -> std::optional<std::u16string> {
      return CScriptedChannel::Build(c.answer(std::get<WriteRequest>(m)));
    };
    EXPECT_EQ(CodeOf([&] { utilities.WriteToDevice(3, 9, u"0a1B"); }), c.code);
    // The value goes out as it was given: 0a1B keeps its mixed case.
    EXPECT_EQ(std::get<WriteRequest>(channel->Requests().back().message),
              (WriteRequest{CScriptedChannel::kReference, 3, 9, u"0a1B"}));
  }
}

TEST_F(Dpv1Access, AValueThatIsNoByteStringIsNeverSent) {
  Connect();
  // Covers non-hex letters, the empty string, an odd number of digits, a space at either end, and
  // a 0x prefix. An empty value is fine as the result of a read but not as something to write.
  for (const std::u16string value : {u"None", u"", u"ABC", u"0G", u" 0A", u"0A ", u"0x0A"}) {
    EXPECT_EQ(CodeOf([&] { utilities.WriteToDevice(1, 118, value); }), ERR_INVALID_XML) << Narrow(value);
  }
  EXPECT_EQ(RequestCount(), 1u);  // the connect only
}

TEST_F(Dpv1Access, EveryRequestHasAFreshUuidInvokeId) {
  Connect();
  AnswerReads([](const ReadRequest& r) {
    return ReadResponse{r.communicationReference, r.slot, r.index, u"", u"00"};
  });
  for (int i = 0; i < 3; ++i) utilities.ReadFromDevice(3, 9);
  const auto requests = channel->Requests();
  std::set<std::u16string> ids;
  for (const auto& request : requests) {
    EXPECT_TRUE(com::GUID::Parse(request.invokeId).has_value()) << Narrow(request.invokeId);
    ids.insert(request.invokeId);
  }
  // The set drops duplicates, so equal sizes mean that the connect and the three reads used four
  // different ids.
  EXPECT_EQ(ids.size(), requests.size());
}

TEST_F(Dpv1Access, ARefusedRequestRaisesAndLeavesTheAccessUsable) {
  Connect();
  AnswerReads([](const ReadRequest& r) {
    return ReadResponse{r.communicationReference, r.slot, r.index, u"", u"11"};
  });
  // The channel still returns S_OK and refuses through the accepted flag alone, which must surface
  // as ERR_BUSY without a wait for an answer.
  channel->accept = false;
  EXPECT_EQ(CodeOf([&] { utilities.ReadFromDevice(3, 9); }), ERR_BUSY);
  channel->accept = true;
  // A refused request must leave nothing pending: the next read gets its own answer.
  EXPECT_EQ(utilities.ReadFromDevice(3, 9), u"11");
}

TEST_F(Dpv1Access, ASilentChannelFailsTheReadOnceTheClockPassesTheAnswerLimit) {
  Connect();
  timing::ManualClock clock;
  access.SetResponseTimeout(50ms);
  // Request 1 is the connect, so a count of 2 means that the read is out. Advancing the clock
  // earlier could let the limit start from the later time, and nothing would move the clock again.
  // The script is the default one, which stays silent.
  std::thread parent([&] {
    while (RequestCount() < 2) std::this_thread::sleep_for(1ms);
    clock.Advance(50ms);
  });
  EXPECT_EQ(CodeOf([&] { utilities.ReadFromDevice(3, 9); }), ERR_NO_RESPONSE);
  parent.join();
  // A timeout fails the one read and keeps the connection, unlike the abort in the next test.
  EXPECT_TRUE(utilities.IsConnected());
}

TEST_F(Dpv1Access, AnAbortEndsTheWaitAndEveryLaterRequestFailsAtOnce) {
  Connect();
  // Long enough that the abort ends the wait and not the limit; both raise ERR_NO_RESPONSE, so the
  // code alone would not tell them apart.
  access.SetResponseTimeout(10s);
  std::thread parent([&] {
    while (RequestCount() < 2) std::this_thread::sleep_for(1ms);
    channel->Callback()->OnAbort(CScriptedChannel::kReference);
  });
  EXPECT_EQ(CodeOf([&] { utilities.ReadFromDevice(3, 9); }), ERR_NO_RESPONSE);
  parent.join();
  EXPECT_FALSE(utilities.IsConnected());
  EXPECT_EQ(CodeOf([&] { utilities.ReadFromDevice(3, 9); }), ERR_NO_RESPONSE);
  EXPECT_EQ(CodeOf([&] { utilities.WriteToDevice(3, 9, u"00"); }), ERR_NO_RESPONSE);
  // Still the connect and the first read: after the abort, the read and the write fail before
  // anything reaches the channel.
  EXPECT_EQ(RequestCount(), 2u);
}

TEST_F(Dpv1Access, ReleaseDisconnectsAndUnbindsTheDtm) {
  provider.Release();  // nothing open: nothing sent
  EXPECT_EQ(RequestCount(), 0u);
  // Release also drops the DTM of a provider that had nothing open, so it has to be initialised
  // again before the connect.
  provider.Initialize(&status);
  Connect();
  EXPECT_EQ(status.States(), (std::vector<DtmState>{DtmState::GoingOnline, DtmState::Online}));
  provider.Release();
  // Closing passes through GoingOffline and ends in CommunicationSet, because the frame's channel
  // is still there.
  EXPECT_EQ(status.States(), (std::vector<DtmState>{DtmState::GoingOnline, DtmState::Online,
                                                    DtmState::GoingOffline, DtmState::CommunicationSet}));
  ASSERT_EQ(RequestCount(), 2u);
  EXPECT_EQ(channel->Requests()[1].message, Message(DisconnectRequest{CScriptedChannel::kReference}));
  EXPECT_FALSE(utilities.IsConnected());
  // After Release the DTM is missing from the chain, so the code is ERR_NOT_INITIALIZED; a merely
  // lost connection gives ERR_NO_RESPONSE.
  EXPECT_EQ(CodeOf([&] { utilities.ReadFromDevice(3, 9); }), ERR_NOT_INITIALIZED);
}

TEST_F(Dpv1Access, AConnectionEndsWithTheChannelItWasOpenedOn) {
  Connect();
  status.SetCommunication(nullptr);
  EXPECT_FALSE(utilities.IsConnected());
  // A connection belongs to the channel object it was opened on. Setting another channel must not
  // revive it, and the old reference must not be sent there; the caller has to open a new one.
  status.SetCommunication(com::ComPtr<fdt::IFdtCommunication>(new CScriptedChannel));
  EXPECT_FALSE(utilities.IsConnected());
  EXPECT_EQ(CodeOf([&] { utilities.ReadFromDevice(3, 9); }), ERR_NO_RESPONSE);
}

TEST_F(Dpv1Access, ConnectingAgainClosesTheOpenConnectionFirst) {
  Connect();
  Connect();
  const auto requests = channel->Requests();
  // Connect, disconnect, connect: the old reference is given back before a new one is asked for.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<DisconnectRequest>(requests[1].message));
  EXPECT_TRUE(std::holds_alternative<ConnectRequest>(requests[2].message));
}

}  // namespace
