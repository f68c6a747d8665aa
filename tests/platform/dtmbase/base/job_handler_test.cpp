// The job handler: jobs made on the caller's thread run one at a time in arrival order on the
// handler's thread; stop runs the queued jobs first; answers of failed jobs.
#include "dtmbase/job_handler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "com/errors.h"
#include "com/text.h"
#include "dtmbase/dtm_status.h"
#include "dtmbase/logger.h"
#include "fdt/dpv1/dpv1_xml_builder.h"
#include "fdt/dpv1/dpv1_xml_extractor.h"
#include "support/call_log.h"

namespace krn::test {
namespace {

// Small test jobs run through a real job handler whose surroundings are replaced by recorders. A
// request makes the handler call a factory on the caller's thread; the job it returns is queued
// and run on the handler's thread, and its answer lands in the requester's log. Work counts how
// many jobs run at once and can be told to be slow or to fail. The tests call WaitIdle or Stop
// before reading the logs, since answers arrive on the other thread.
class FakeStatus : public IDTMStatus {
 public:
  std::u16string GetTag() override { return u"ChannelTag"; }
  DtmState GetState() override { return DtmState::CommunicationSet; }
  com::ComPtr<fdt::IFdtCommunication> GetCommunication() override { return {}; }
};

// A child's answer interface that records every answer.
class RecordingRequester : public com::Object<fdt::IFdtCommunicationEvents, fdt::IDtmScanEvents> {
 public:
  CallLog log;
  HRESULT OnConnectResponse(const std::u16string& id, const std::u16string& r) override {
    return Add("Connect", id, r);
  }
  HRESULT OnDisconnectResponse(const std::u16string& id, const std::u16string& r) override {
    return Add("Disconnect", id, r);
  }
  HRESULT OnTransactionResponse(const std::u16string& id, const std::u16string& r) override {
    return Add("Transaction", id, r);
  }
  // An abort carries only a reference, so it is stored where the other records hold the invoke id,
  // with an empty answer.
  HRESULT OnAbort(const std::u16string& ref) override { return Add("Abort", ref, u""); }
  HRESULT OnScanResponse(const std::u16string& id, const std::u16string& r) override {
    return Add("Scan", id, r);
  }

 private:
  HRESULT Add(const char* method, const std::u16string& id, const std::u16string& answer) {
    // The tests rely on this layout: args[0] is the id and args[1] the answer.
    log.Add(RecordedCall{"requester", method, {id, answer}});
    return S_OK;
  }
};

// What a request asks the test jobs to do: "ok", "slow", "563" or "fail".
struct Work {
  std::atomic<int> running{0};
  std::atomic<int> mostAtOnce{0};
  CallLog ran;
  // The id is recorded and the running count lowered before a failure is thrown, so a failing job
  // still appears in the order of runs and does not stay counted as running.
  void Run(const std::u16string& id, const std::u16string& request) {
    const int now = ++running;
    int most = mostAtOnce;
    // Raises the maximum without a lock. If another thread changes it in between, the exchange
    // fails and reloads most, and the loop ends once most is at least now. With one job at a time,
    // now is 1 and the maximum stays 1.
    while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
    }
    if (request == u"slow") std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ran.Add(RecordedCall{"job", "Run", {id}});
    --running;
    if (request == u"563") {
      fdt::dpv1::CommunicationError error{std::u16string(fdt::dpv1::kNoConnection), u"ChannelTag"};
      // The description of this exception is itself a communication error in XML, which the
      // connect job is expected to hand on as its answer.
      THROW_BASE_EXCEPTION(ERR_FDT_COMMUNICATION, fdt::dpv1::CDPV1XMLBuilder::Build(error));
    }
    // This exception carries no communication error, so the answer has to be made up from
    // unknownError and the tag of the status.
    if (request == u"fail") throw std::runtime_error("driver gone");
  }
};

class TestConnectJob : public CJobConnectBase {
 public:
  TestConnectJob(IJobEnvironment& env, Work& work, com::ComPtr<fdt::IFdtCommunicationEvents> callback,
                 const std::u16string& id, std::u16string request)
      : CJobConnectBase(env), work_(work), request_(std::move(request)) {
    // Must be done in the constructor: the factory uses the job's connection as soon as the job is
    // made, before it is queued.
    InitializeBase(id, std::move(callback));
  }
  std::shared_ptr<CConnection> Connection() const { return GetConnection(); }

 protected:
  void DoExecute() override {
    work_.Run(GetInvokeId(), request_);
    FinishJob(u"connected " + GetInvokeId());
  }

 private:
  Work& work_;
  std::u16string request_;
};

class TestTransactionJob : public CJobTransactionBase {
 public:
  TestTransactionJob(IJobEnvironment& env, const std::u16string& id, const std::u16string& reference)
      : CJobTransactionBase(env) {
    InitializeBase(id, reference);
  }

 protected:
  void DoExecute(IConnection& connection) override {
    // The bus address was set on the connection by the connect factory, so reading it here shows
    // that a later job gets the same connection with its properties.
    FinishJob(u"read on " + connection.GetCommunicationReference() + u" at " +
              connection.GetProperty(u"busAddress"));
  }
};

class TestDisconnectJob : public CJobDisconnectBase {
 public:
  TestDisconnectJob(IJobEnvironment& env, const std::u16string& id, const std::u16string& reference)
      : CJobDisconnectBase(env) {
    InitializeBase(id, reference);
  }

 protected:
  void DoExecute(IConnection& connection) override {
    FinishJob(u"closed " + connection.GetCommunicationReference());
  }
};

class TestScanJob : public CJobScanBase {
 public:
  TestScanJob(IJobEnvironment& env, Work& work, const std::u16string& id, const std::u16string& request)
      : CJobScanBase(env), work_(work) {
    InitializeBase(id, request, true);
  }

 protected:
  void DoExecute() override {
    work_.Run(GetInvokeId(), GetRequest());
    FinishJob(u"found devices");
  }

 private:
  Work& work_;
};

class TestJobHandler : public CJobHandlerBase {
 public:
  TestJobHandler(IDTMStatus& status, Work& work) : CJobHandlerBase(status), work_(work) {}
  // Stop runs the queued jobs, and these use this object as their environment. It is called here,
  // while the derived part still exists; in the base destructor it would be too late for that.
  ~TestJobHandler() override { Stop(); }
  // Lets a test learn the communication reference, which the connect answer of these jobs does not
  // contain.
  std::shared_ptr<CConnection> lastConnection;

 protected:
  std::unique_ptr<IJob> CreateConnectJob(com::ComPtr<fdt::IFdtCommunicationEvents> callback,
                                         const std::u16string& invokeId,
                                         const std::u16string& request) override {
    // Thrown before a job exists, so the request has to be refused at the call and not by a later
    // answer.
    if (request == u"refuse") throw std::runtime_error("cannot make the job");
    auto job = std::make_unique<TestConnectJob>(*this, work_, std::move(callback), invokeId, request);
    // Set before the job is returned and queued, so no other thread is using the connection yet.
    job->Connection()->SetProperty(u"busAddress", u"5");
    lastConnection = job->Connection();
    return job;
  }
  std::unique_ptr<IJob> CreateDisconnectJob(const std::u16string& invokeId,
                                            const std::u16string& request) override {
    // The request text of these test jobs is the plain communication reference, for the disconnect
    // and the transaction alike.
    return std::make_unique<TestDisconnectJob>(*this, invokeId, request);
  }
  std::unique_ptr<IJob> CreateTransactionJob(const std::u16string& invokeId,
                                             const std::u16string& request) override {
    return std::make_unique<TestTransactionJob>(*this, invokeId, request);
  }
  std::unique_ptr<CJobScanBase> CreateScanJob(const std::u16string& invokeId,
                                              const std::u16string& request) override {
    return std::make_unique<TestScanJob>(*this, work_, invokeId, request);
  }

 private:
  Work& work_;
};

class JobHandlerTest : public ::testing::Test {
 protected:
  FakeStatus status_;
  Work work_;
  // Declared after status_ and work_ because it holds references to both; members are destroyed in
  // reverse order, so the handler has stopped before they go.
  TestJobHandler handler_{status_, work_};
  com::ComPtr<RecordingRequester> requester_{new RecordingRequester()};

  bool Connect(const std::u16string& id, const std::u16string& request = u"ok") {
    return handler_.ConnectRequest(requester_, id, request);
  }
  std::vector<std::u16string> RanIds() const {
    std::vector<std::u16string> ids;
    for (const auto& call : work_.ran.Calls()) ids.push_back(call.args.at(0));
    return ids;
  }
};

TEST_F(JobHandlerTest, RunsJobsOneAtATimeInArrivalOrder) {
  handler_.Start();
  handler_.Start();  // a running handler stays as it is
  // Each slow job takes at least 20 ms, so jobs that overlapped would show up as a maximum above
  // 1.
  for (const char16_t* id : {u"1", u"2", u"3", u"4", u"5"}) ASSERT_TRUE(Connect(id, u"slow"));
  handler_.WaitIdle();
  EXPECT_EQ(RanIds(), (std::vector<std::u16string>{u"1", u"2", u"3", u"4", u"5"}));
  EXPECT_EQ(work_.mostAtOnce, 1);
  const auto answers = requester_->log.CallsOf("Connect");
  ASSERT_EQ(answers.size(), 5u);
  EXPECT_EQ(answers[4].args, (std::vector<std::u16string>{u"5", u"connected 5"}));
  // A connection stays registered after its connect job has been answered, until it is
  // disconnected or the handler stops.
  EXPECT_EQ(handler_.GetConnectionList().Count(), 5u);
}

TEST_F(JobHandlerTest, StopRunsTheQueuedJobsFirstThenRefusesAndDropsTheConnections) {
  handler_.Start();
  // The jobs are slow so that some are still queued when Stop is called; otherwise the test could
  // pass without Stop having to run them.
  for (const char16_t* id : {u"a", u"b", u"c"}) ASSERT_TRUE(Connect(id, u"slow"));
  handler_.Stop();
  EXPECT_EQ(RanIds(), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  EXPECT_EQ(requester_->log.Count("Connect"), 3u);
  EXPECT_FALSE(handler_.IsRunning());
  EXPECT_FALSE(Connect(u"late"));
  EXPECT_EQ(handler_.GetConnectionList().Count(), 0u);
  handler_.Start();  // a later start runs again
  EXPECT_TRUE(Connect(u"again"));
  handler_.WaitIdle();
  EXPECT_EQ(RanIds().back(), u"again");
}

TEST_F(JobHandlerTest, RequestsBeforeStartAndRequestsWithoutAJobAreNotAccepted) {
  EXPECT_FALSE(Connect(u"1"));
  FakeStatus status;
  CJobHandlerBase plain(status);  // the base factories make no job
  plain.Start();
  EXPECT_FALSE(plain.ConnectRequest(requester_, u"1", u"ok"));
  EXPECT_FALSE(plain.TransactionRequest(u"1", u"ok"));
  plain.Stop();
}

TEST_F(JobHandlerTest, AFactoryThatThrowsRefusesTheRequestAndIsLogged) {
  handler_.Start();
  CLogger::Instance().ClearEntries();
  EXPECT_FALSE(Connect(u"1", u"refuse"));
  EXPECT_FALSE(Connect(u"", u"ok"));                            // no invoke id
  EXPECT_FALSE(handler_.ConnectRequest(nullptr, u"2", u"ok"));  // no callback
  // One entry for each of the three refusals above: the throwing factory, the missing invoke id
  // and the missing callback.
  EXPECT_EQ(CLogger::Instance().Entries().size(), 3u);
  EXPECT_EQ(CLogger::Instance().Entries()[0].tag, u"ChannelTag");
}

TEST_F(JobHandlerTest, AFailedConnectAnswersItsCommunicationErrorAndRegistersNothing) {
  handler_.Start();
  Connect(u"563", u"563");
  Connect(u"other", u"fail");
  handler_.WaitIdle();
  const auto answers = requester_->log.CallsOf("Connect");
  ASSERT_EQ(answers.size(), 2u);
  using fdt::dpv1::CDPV1XMLExtractor;
  using fdt::dpv1::CommunicationError;
  // The answer is parsed back instead of compared as text, so the check does not depend on the XML
  // layout.
  EXPECT_EQ(CDPV1XMLExtractor::ExtractAs<CommunicationError>(answers[0].args[1]),
            (CommunicationError{u"noConnection", u"ChannelTag"}));
  EXPECT_EQ(CDPV1XMLExtractor::ExtractAs<CommunicationError>(answers[1].args[1]),
            (CommunicationError{u"unknownError", u"ChannelTag"}));
  EXPECT_EQ(handler_.GetConnectionList().Count(), 0u);
}

TEST_F(JobHandlerTest, TransactionsAndTheDisconnectAnswerThroughTheConnectionsCallback) {
  handler_.Start();
  Connect(u"c1");
  handler_.WaitIdle();
  const std::u16string reference = handler_.lastConnection->GetCommunicationReference();
  EXPECT_FALSE(reference.empty());
  EXPECT_TRUE(handler_.TransactionRequest(u"t1", reference));
  // An unknown reference is found out while the job is being made, so the caller gets false at
  // once and no answer follows.
  EXPECT_FALSE(handler_.TransactionRequest(u"t2", u"no-such-reference"));
  // Queued behind t1, which therefore still finds the connection open.
  EXPECT_TRUE(handler_.DisconnectRequest(u"d1", reference));
  handler_.WaitIdle();
  // The transaction request names no callback; the answer reaches the requester that was given
  // with the connect request.
  EXPECT_EQ(requester_->log.CallsOf("Transaction").at(0).args,
            (std::vector<std::u16string>{u"t1", u"read on " + reference + u" at 5"}));
  EXPECT_EQ(requester_->log.CallsOf("Disconnect").at(0).args,
            (std::vector<std::u16string>{u"d1", u"closed " + reference}));
  EXPECT_EQ(handler_.GetConnectionList().Count(), 0u);
}

TEST_F(JobHandlerTest, ACancelledScanDeliversNoResult) {
  handler_.Start();
  // Keeps the handler's thread busy for about 20 ms, so that s1 is still waiting when it is
  // cancelled.
  Connect(u"blocker", u"slow");
  ASSERT_TRUE(handler_.ScanRequest(requester_, u"s1", u"ok"));
  ASSERT_TRUE(handler_.ScanRequest(requester_, u"s2", u"ok"));
  EXPECT_TRUE(handler_.CancelScan(u"s1"));
  EXPECT_FALSE(handler_.CancelScan(u"unknown"));
  handler_.WaitIdle();
  const auto answers = requester_->log.CallsOf("Scan");
  // The cancelled scan is answered too, with empty text, so its requester is not left waiting.
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].args, (std::vector<std::u16string>{u"s1", u""}));
  EXPECT_EQ(answers[1].args, (std::vector<std::u16string>{u"s2", u"found devices"}));
  // The missing s1 shows that the cancelled scan was never run, rather than run and its result
  // dropped.
  EXPECT_EQ(RanIds(), (std::vector<std::u16string>{u"blocker", u"s2"}));
}

}  // namespace
}  // namespace krn::test
