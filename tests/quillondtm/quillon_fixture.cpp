/*
 * Surrounds QuillonDTM with test doubles: a frame above it, a requester in place of a child on its
 * channel, and a simulated bus behind the driver server. Frame and requester store what they are
 * told under a mutex and signal a condition variable, so a test can block with a timeout until a
 * result arrives from another thread. The fixture connects the shared driver-server host to the
 * bus of the current test and keeps a reference to each DTM it creates. TearDown depends on its
 * order: held calls are let go first, then shutdowns joined, DTMs released, and the bus detached
 * last.
 */
#include "quillon_fixture.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "com/registry.h"
#include "com/stream.h"
#include "dtmbase/apartment.h"
#include "dtmbase/documents/parameter_document.h"
#include "dtmbase/persistence/persistence_manager.h"
#include "fdt/dpv1/dpv1_xml_builder.h"
#include "fdt/dpv1/dpv1_xml_extractor.h"
#include "fdt/topology_nodes.h"
#include "quillondtm/driver/call_thread.h"

namespace quillon_test {

using namespace fdt::dpv1;

// --- TestFrame

void TestFrame::Place(const std::u16string& systemTag, com::ComPtr<fdt::IDtm> dtm,
                      const std::u16string& parent) {
  std::lock_guard lock(mutex_);
  dtms_[systemTag] = std::move(dtm);
  parents_[systemTag] = parent;
}

void TestFrame::Remove(const std::u16string& systemTag) {
  // Declared before the lock, so it is destroyed after the mutex is free: if this was the last
  // reference, the DTM ends without the frame's mutex held and may still call the frame. DTMs
  // placed below this one keep its tag as their parent.
  com::ComPtr<fdt::IDtm> removed;
  std::lock_guard lock(mutex_);
  if (const auto it = dtms_.find(systemTag); it != dtms_.end()) {
    removed = std::move(it->second);
    dtms_.erase(it);
  }
  parents_.erase(systemTag);
}

void TestFrame::Clear() {
  // The map is swapped out under the lock but emptied when the function returns, after the inner
  // block has freed the mutex, so an ending DTM can call back into the frame without a deadlock.
  std::map<std::u16string, com::ComPtr<fdt::IDtm>> placed;
  {
    std::lock_guard lock(mutex_);
    placed.swap(dtms_);
    parents_.clear();
  }
}

// Like the other list getters this returns a copy made under the lock, which the test can walk
// through while DTMs go on reporting.
std::vector<ProgressReport> TestFrame::Progress() const {
  std::lock_guard lock(mutex_);
  return progress_;
}

int TestFrame::PreparedToReleaseCount() const {
  std::lock_guard lock(mutex_);
  return prepared_;
}

bool TestFrame::WaitPreparedToRelease(int count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The count runs over the frame's whole life and over all DTMs, so callers pass the earlier
  // count plus one. A notice that came before the wait is not lost, because the predicate is
  // checked first.
  return changed_.wait_for(lock, timeout, [&] { return prepared_ >= count; });
}

int TestFrame::FunctionChangedCount() const {
  std::lock_guard lock(mutex_);
  return functionChanged_;
}

std::vector<std::u16string> TestFrame::Dialogs() const {
  std::lock_guard lock(mutex_);
  return dialogs_;
}

HRESULT TestFrame::OnErrorMessage(const std::u16string&, const std::u16string& message) {
  std::lock_guard lock(mutex_);
  errors_.push_back(message);
  return S_OK;
}

std::vector<std::u16string> TestFrame::Errors() const {
  std::lock_guard lock(mutex_);
  return errors_;
}

// Grants every request and keeps no record, so the frame does not show who holds a data set.
HRESULT TestFrame::LockDataSet(const std::u16string&, VARIANT_BOOL* granted) {
  if (granted) *granted = VARIANT_TRUE;
  return S_OK;
}

HRESULT TestFrame::UnlockDataSet(const std::u16string&, VARIANT_BOOL* result) {
  if (result) *result = VARIANT_TRUE;
  return S_OK;
}

HRESULT TestFrame::SaveRequest(const std::u16string&, VARIANT_BOOL* accepted) {
  if (accepted) *accepted = VARIANT_TRUE;
  return S_OK;
}

HRESULT TestFrame::OnFunctionChanged(const std::u16string&) {
  std::lock_guard lock(mutex_);
  ++functionChanged_;
  return S_OK;
}

HRESULT TestFrame::OnPreparedToReleaseCommunication(const std::u16string&) {
  // The hook runs before the mutex is taken, so it may call the frame's own methods. As the count
  // rises only afterwards, a test waiting for this notice goes on after the hook has finished.
  if (onPrepared) onPrepared();
  std::lock_guard lock(mutex_);
  ++prepared_;
  changed_.notify_all();
  return S_OK;
}

HRESULT TestFrame::OnProgress(const std::u16string&, const std::u16string& title, short percent,
                              VARIANT_BOOL show) {
  std::lock_guard lock(mutex_);
  progress_.push_back({title, percent, show == VARIANT_TRUE});
  return S_OK;
}

HRESULT TestFrame::OnUploadFinished(const std::u16string& invokeId, VARIANT_BOOL success) {
  std::lock_guard lock(mutex_);
  // The result is kept by invoke id, so an upload that ends before the test starts to wait is
  // still found.
  uploads_[invokeId] = success == VARIANT_TRUE;
  changed_.notify_all();
  return S_OK;
}

std::optional<bool> TestFrame::WaitUploadFinished(const std::u16string& invokeId,
                                                  std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The entry stays in the map after it is read. A second upload under the same id would get the
  // old result at once, so each upload needs an id of its own.
  if (!changed_.wait_for(lock, timeout, [&] { return uploads_.count(invokeId) > 0; })) return std::nullopt;
  return uploads_.at(invokeId);
}

HRESULT TestFrame::UserDialog(const std::u16string&, const std::u16string& message, std::u16string* answer) {
  std::lock_guard lock(mutex_);
  dialogs_.push_back(message);
  // The dialog returns at once with an empty answer, so a DTM that asks the user does not hold up
  // the test.
  if (answer) answer->clear();
  return S_OK;
}

HRESULT TestFrame::GetDtmForSystemTag(const std::u16string& systemTag, fdt::IDtm** dtm) {
  if (!dtm) return E_POINTER;
  *dtm = nullptr;
  // The lock is held until the copy below has added its reference, so Remove on another thread
  // cannot end the DTM in between. Detach passes that reference to the caller, who must release
  // it.
  std::lock_guard lock(mutex_);
  const auto it = dtms_.find(systemTag);
  if (it == dtms_.end()) return E_INVALIDARG;
  *dtm = com::ComPtr<fdt::IDtm>(it->second).Detach();
  return S_OK;
}

HRESULT TestFrame::GetParentNodes(const std::u16string& systemTag, std::u16string* nodes) {
  if (!nodes) return E_POINTER;
  std::lock_guard lock(mutex_);
  const auto it = parents_.find(systemTag);
  // An unknown tag is an error, while a DTM placed with an empty parent gets S_OK and an empty
  // list.
  if (it == parents_.end()) return E_INVALIDARG;
  std::vector<fdt::TopologyNode> parent;
  if (!it->second.empty()) parent.push_back({it->second, {}});
  *nodes = fdt::TopologyNodesDocument(parent);
  return S_OK;
}

HRESULT TestFrame::GetChildNodes(const std::u16string& systemTag, std::u16string* nodes) {
  if (!nodes) return E_POINTER;
  std::lock_guard lock(mutex_);
  std::vector<fdt::TopologyNode> children;
  for (const auto& [child, parent] : parents_)
    if (parent == systemTag) children.push_back({child, {}});
  // A tag counts as known when it was placed or is named as a parent. After placing only D1 below
  // Q1, asking for Q1 gives D1, asking for D1 gives an empty list, and any other tag is
  // E_INVALIDARG.
  if (children.empty() && !parents_.contains(systemTag)) return E_INVALIDARG;
  *nodes = fdt::TopologyNodesDocument(children);
  return S_OK;
}

// --- NullCommunication

HRESULT NullCommunication::ConnectRequest(fdt::IFdtCommunicationEvents*, const std::u16string&,
                                          const std::u16string&, VARIANT_BOOL* accepted) {
  // Refuses in both ways a caller may check, the flag and the result code, so a request sent here
  // cannot pass for an accepted one.
  if (accepted) *accepted = VARIANT_FALSE;
  return E_NOTIMPL;
}
HRESULT NullCommunication::DisconnectRequest(const std::u16string&, const std::u16string&,
                                             VARIANT_BOOL* accepted) {
  if (accepted) *accepted = VARIANT_FALSE;
  return E_NOTIMPL;
}
HRESULT NullCommunication::TransactionRequest(const std::u16string&, const std::u16string&,
                                              VARIANT_BOOL* accepted) {
  if (accepted) *accepted = VARIANT_FALSE;
  return E_NOTIMPL;
}

// --- Requester

namespace {
// Sends a request through `send(&accepted)` and tells whether the channel took it.
template <class Send>
bool Accepted(Send&& send) {
  // Starts as false, so a channel that returns success without setting the flag counts as having
  // refused. A success code with a false flag is a refusal too.
  VARIANT_BOOL accepted = VARIANT_FALSE;
  const HRESULT hr = send(&accepted);
  return SUCCEEDED(hr) && accepted == VARIANT_TRUE;
}
}  // namespace

bool Requester::SendConnect(const std::u16string& invokeId, std::uint8_t busAddress, std::uint8_t api) {
  ConnectRequest request;
  request.busAddress = busAddress;
  request.api = api;  // 0 leaves the attribute out
  return Accepted([&](VARIANT_BOOL* accepted) {
    // Passes this object as the receiver of the events; the disconnect and transaction requests
    // name no receiver.
    return channel_->ConnectRequest(this, invokeId, CDPV1XMLBuilder::Build(request), accepted);
  });
}

bool Requester::SendDisconnect(const std::u16string& invokeId, const std::u16string& reference) {
  DisconnectRequest request;
  request.communicationReference = reference;
  return Accepted([&](VARIANT_BOOL* accepted) {
    return channel_->DisconnectRequest(invokeId, CDPV1XMLBuilder::Build(request), accepted);
  });
}

bool Requester::SendRead(const std::u16string& invokeId, const std::u16string& reference, std::uint8_t slot,
                         std::uint8_t index) {
  ReadRequest request;
  request.communicationReference = reference;
  request.slot = slot;
  request.index = index;
  return Accepted([&](VARIANT_BOOL* accepted) {
    // Reads and writes go through the same channel method; the document built from the request
    // tells which of them is meant.
    return channel_->TransactionRequest(invokeId, CDPV1XMLBuilder::Build(request), accepted);
  });
}

bool Requester::SendWrite(const std::u16string& invokeId, const std::u16string& reference, std::uint8_t slot,
                          std::uint8_t index, const std::u16string& data) {
  WriteRequest request;
  request.communicationReference = reference;
  request.slot = slot;
  request.index = index;
  request.byteArray = data;
  return Accepted([&](VARIANT_BOOL* accepted) {
    return channel_->TransactionRequest(invokeId, CDPV1XMLBuilder::Build(request), accepted);
  });
}

std::optional<std::u16string> Requester::Answer(const std::u16string& invokeId,
                                                std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, timeout, [&] { return answers_.count(invokeId) > 0; })) return std::nullopt;
  // The answer is left in the map, so it can be fetched again under the same id.
  return answers_[invokeId];
}

// An answer of an unexpected kind is still returned as a message; callers tell the kinds apart by
// the variant's type, and nullopt here covers the timeout.
std::optional<Message> Requester::Message(const std::u16string& invokeId, std::chrono::milliseconds timeout) {
  const auto answer = Answer(invokeId, timeout);
  if (!answer) return std::nullopt;
  return CDPV1XMLExtractor::Extract(*answer);
}

std::u16string Requester::NextId() {
  std::lock_guard lock(mutex_);
  // Counts up before use, so the first id is invoke-1. Ids must not repeat within a requester: its
  // answers are kept, and a reused id would be given the earlier one without waiting.
  return u"invoke-" + com::FormatDecimal(++next_);
}

std::u16string Requester::Connect(std::uint8_t busAddress) {
  const std::u16string id = NextId();
  EXPECT_TRUE(SendConnect(id, busAddress));
  const auto message = Message(id);
  // The pointer leads into the local message, which therefore has to live until the reference has
  // been copied out.
  const auto* response = message ? std::get_if<ConnectResponse>(&*message) : nullptr;
  EXPECT_NE(response, nullptr) << "connect to " << int(busAddress) << " failed";
  return response ? response->communicationReference : u"";
}

std::optional<std::u16string> Requester::Read(const std::u16string& reference, std::uint8_t slot,
                                              std::uint8_t index) {
  const std::u16string id = NextId();
  // A refused request, a missing answer and an answer of another kind all end in nullopt without
  // failing the test, so tests can use this for reads that are meant to fail. Only a response with
  // the wrong slot or index is reported here.
  if (!SendRead(id, reference, slot, index)) return std::nullopt;
  const auto message = Message(id);
  const auto* response = message ? std::get_if<ReadResponse>(&*message) : nullptr;
  if (!response) return std::nullopt;
  EXPECT_EQ(response->slot, slot);
  EXPECT_EQ(response->index, index);
  // A read response without data gives an empty string, which keeps it apart from the nullopt of a
  // failed read.
  return response->byteArray.value_or(u"");
}

bool Requester::Write(const std::u16string& reference, std::uint8_t slot, std::uint8_t index,
                      const std::u16string& data) {
  const std::u16string id = NextId();
  if (!SendWrite(id, reference, slot, index, data)) return false;
  const auto message = Message(id);
  // False covers refusal, timeout and any other kind of answer alike; the test itself has to check
  // the result.
  return message && std::holds_alternative<WriteResponse>(*message);
}

void Requester::Disconnect(const std::u16string& reference) {
  const std::u16string id = NextId();
  // A failed assertion leaves only this method; the calling test runs on unless it checks for
  // fatal failures.
  ASSERT_TRUE(SendDisconnect(id, reference));
  const auto message = Message(id);
  ASSERT_TRUE(message && std::holds_alternative<DisconnectResponse>(*message));
}

HRESULT Requester::Store(const std::u16string& invokeId, const std::u16string& response) {
  std::lock_guard lock(mutex_);
  // Connect, disconnect, transaction and scan answers share this map, so an id must be unique
  // across all kinds of request. A second answer under one id replaces the first.
  answers_[invokeId] = response;
  changed_.notify_all();
  return S_OK;
}
HRESULT Requester::OnConnectResponse(const std::u16string& invokeId, const std::u16string& response) {
  return Store(invokeId, response);
}
HRESULT Requester::OnDisconnectResponse(const std::u16string& invokeId, const std::u16string& response) {
  return Store(invokeId, response);
}
HRESULT Requester::OnTransactionResponse(const std::u16string& invokeId, const std::u16string& response) {
  return Store(invokeId, response);
}
HRESULT Requester::OnAbort(const std::u16string& reference) {
  std::lock_guard lock(mutex_);
  aborts_.push_back(reference);
  // Wakes waiting threads, but Answer looks only at the stored answers: an abort does not end its
  // wait early.
  changed_.notify_all();
  return S_OK;
}
std::vector<std::u16string> Requester::Aborts() {
  std::lock_guard lock(mutex_);
  return aborts_;
}
HRESULT Requester::OnScanResponse(const std::u16string& invokeId, const std::u16string& response) {
  return Store(invokeId, response);
}

// --- TestDeviceCore

bool TestDeviceCore::Callback_VerifyDeviceType(CDeviceType& deviceType) {
  // Accepts the name that kTestDeviceType carries; a device type with another name, such as
  // kQuillonDeviceType, is refused.
  return deviceType.GetVerInfo_Name() == u"TestDevice";
}

void TestDeviceCore::Callback_InitNew(CDeviceType&) {
  busInformation.SetBusAddress(0);
  GetPersistenceManager().Register(busInformation);
}

void TestDeviceCore::Callback_GetParameters(CDTMParameterDocumentImpl& document) {
  document.PutBusInformation(busInformation);
}

bool TestDeviceCore::Callback_SetParameters(CDTMParameterDocumentImpl& document) {
  // Kept before anything is taken from the document, so a test can inspect exactly what was
  // imported.
  lastImport = document.GetXML();
  CMasterSlaveBusInfo taken;
  document.TakeBusInformation(taken);
  // The values pass as text from a temporary into the member, so the object registered in
  // Callback_InitNew stays the one in use.
  busInformation.Parse(taken.SaveToString());
  return true;
}

// --- Fixture

std::string ModuleDirectory() {
  const char* directory = std::getenv("KRN_MODULE_DIR");
  // A variable that is set but empty counts as unset, and the directory fixed at build time is
  // used.
  return directory && *directory ? directory : KRN_TEST_MODULE_DIR;
}

void RegisterDriverServer() {
  // The static initializer runs once, and its result is kept: if registration fails, every later
  // test in the process fails on the same result without a new attempt.
  static const HRESULT registered = [] {
    const std::string path = ModuleDirectory() + "/QuillonDriverServer.so";
    return com::RegisterModule(path);
  }();
  ASSERT_EQ(registered, S_OK) << com::LastModuleError();
}

void QuillonTest::SetUp() {
  RegisterDriverServer();
  // Taken before the test makes any call, so TearDown can tell this test's abandoned calls from
  // those left by earlier ones.
  abandonedAtStart_ = quillon::CCallThread::Abandoned();
  // The host is a single instance shared by all tests, so what the previous test left is cleared
  // before this test's bus is attached.
  host.Reset();
  host.SetBus(&bus);
  frame = com::ComPtr<TestFrame>(new TestFrame());
  parent = com::ComPtr<NullCommunication>(new NullCommunication());
}

void QuillonTest::TearDown() {
  host.Reset();  // releases every held call
  // Follows the host reset because a shutdown may be waiting for a call that the driver still
  // holds.
  for (auto& quillon : quillons) quillon->Core().JoinShutdown();
  quillons.clear();
  for (auto& dtm : owned) ReleaseDtm(*dtm);
  // The frame and quillons give up their references before owned does, so the fixture's last ones
  // go on this thread.
  frame->Clear();
  owned.clear();
  PumpApartment();  // a DTM another thread let go of last ends here
  quillon::CDTMCoreImpl::WaitForEndedInstances();
  // A call abandoned at its limit ends once the driver answers it (the reset above let every held
  // call go): its late call is recorded here, not in the next test's log.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Compares with the count at the start, not with zero. If one call was already abandoned then
  // and this test adds another, the count is 2 and the loop ends when it is back at 1, or after 10
  // s.
  while (quillon::CCallThread::Abandoned() > abandonedAtStart_ && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  // The host outlives the fixture while the bus is a member of it, so the host must not keep the
  // pointer.
  host.SetBus(nullptr);
}

void QuillonTest::ReleaseDtm(fdt::IDtm& dtm) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  dtm.PrepareToRelease(&ok);
  // Carries out the release that PrepareToRelease leaves posted to this thread's apartment.
  PumpApartment();
}

com::ComPtr<QuillonObject> QuillonTest::NewQuillon(bool communicating, const std::u16string& tag) {
  auto quillon = CreateDtm<quillon::CDTMCoreImpl>();
  // Gives the DTM its environment but does not place it in the frame; a test that needs it found
  // by system tag has to call Place itself.
  MakeNew(*quillon, *frame, tag, kQuillonDeviceType);
  if (communicating) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(quillon->SetCommunication(parent.get(), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
  }
  // Both lists are needed: quillons for joining the shutdown through the core, owned for the
  // release as a frame does it.
  quillons.push_back(quillon);
  Own(com::ComPtr<fdt::IDtm>(quillon.get()));
  return quillon;
}

com::ComPtr<fdt::IFdtCommunication> QuillonTest::ChannelOf(QuillonObject& quillon) {
  const auto channels = com::ComPtr<QuillonObject>(&quillon).As<fdt::IDtmChannel>();
  EXPECT_TRUE(channels);
  std::vector<com::ComPtr<fdt::IFdtChannel>> list;
  if (channels) channels->GetChannels(&list);
  // Exactly one channel is expected; with an empty list the failure is recorded and a null pointer
  // returned.
  EXPECT_EQ(list.size(), 1u);
  return list.empty() ? com::ComPtr<fdt::IFdtCommunication>() : list.front().As<fdt::IFdtCommunication>();
}

com::ComPtr<Requester> QuillonTest::RequesterOn(QuillonObject& quillon) {
  return com::ComPtr<Requester>(new Requester(ChannelOf(quillon)));
}

void QuillonTest::ImportSetting(QuillonObject& quillon, const std::u16string& name,
                                const std::u16string& value) {
  std::u16string document;
  // Exports the whole document, changes one value and imports it again, so the other settings go
  // back as they were exported.
  ASSERT_EQ(quillon.GetParameters(u"", &document), S_OK);
  CDTMParameterDocumentImpl parameters;
  parameters.LoadXml(document);
  xml::Node display =
      parameters.GetDOM()
          .SelectSingleNode(u"//FDT/DtmDevice/ExportedVariables/fdt:DtmVariables/fdt:DtmVariable[@name='" +
                            name + u"']")
          .FirstChildElement()
          .FirstChildElement();
  ASSERT_FALSE(display.IsNull());
  display.SetAttribute(u"string", value);
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(quillon.SetParameters(u"", parameters.GetXML(), &ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
}

com::ComPtr<QuillonObject> QuillonTest::SavedAndLoaded(QuillonObject& quillon) {
  com::ComPtr<com::CMemoryStream> stream(new com::CMemoryStream());
  EXPECT_EQ(quillon.Save(stream.get(), true), S_OK);
  auto reloaded = CreateDtm<quillon::CDTMCoreImpl>();
  // Listed before Load, so TearDown also cleans up an instance whose loading failed.
  quillons.push_back(reloaded);
  Own(com::ComPtr<fdt::IDtm>(reloaded.get()));
  // Saving leaves the stream position behind the written data, so it is set back to the start for
  // Load. The new instance gets no environment, configuration or communication here.
  stream->Seek(0, com::SeekOrigin::Begin, nullptr);
  EXPECT_EQ(reloaded->Load(stream.get()), S_OK);
  return reloaded;
}

void QuillonTest::ReleaseCommunication(QuillonObject& quillon) {
  const int before = frame->PreparedToReleaseCount();
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(quillon.PrepareToReleaseCommunication(&ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  ASSERT_TRUE(frame->WaitPreparedToRelease(before + 1, 20s));
  // The frame's notice may come before the shutdown has fully ended, so it is joined as well.
  // ReleaseCommunication on the DTM is not called here; that is left to the test.
  quillon.Core().JoinShutdown();
}

std::vector<sim::DriverCall> QuillonTest::CallsOf(sim::DriverMethod method) const {
  std::vector<sim::DriverCall> calls;
  for (auto& call : host.Calls())
    if (call.method == method) calls.push_back(call);
  return calls;
}

sim::CSimulatedSlave Slave(std::uint16_t ident,
                           const std::vector<std::tuple<int, int, com::Bytes>>& parameters) {
  sim::CSimulatedSlave slave(ident);
  for (const auto& [slot, index, bytes] : parameters)
    slave.SetParameter(static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(index), bytes);
  // Slot and index are given as int so that tests can write plain numbers, but they must lie in 0
  // to 255: the cast would turn 256 into 0.
  return slave;
}

}  // namespace quillon_test
