/*
 * Keeps the data set of one instance, writes it to a stream, reads it back and tells the host
 * about changes. A save goes through ReadForSave, stored_data_set::Write and ClearSaved and holds
 * mutex_ only in the first and the last; counters and text comparison then show which dirty flags
 * may be cleared. A load stays under mutex_ throughout, and reads and checks the stored texts
 * before it applies values. The lock shared with the frame has its own mutex, lockMutex_, which is
 * taken before mutex_. Both are recursive, because methods here call one another while holding
 * them.
 */
#include "dtmbase/persistence/persistence_manager.h"

#include <algorithm>
#include <exception>

#include "com/errors.h"
#include "com/text.h"
#include "dtmbase/persistence/stored_data_set.h"

namespace {

constexpr DtmState kSaveStates[] = {DtmState::Configured, DtmState::GoingOffline, DtmState::Online,
                                    DtmState::GoingOnline, DtmState::CommunicationSet};
constexpr DtmState kLoadStates[] = {DtmState::Up, DtmState::Zombie};

// The current exception as a log text: code and text of the base library, or what else it carries.
std::u16string DescribeCurrentException() {
  // Must run inside a catch block: the bare rethrow brings back the exception being handled so
  // that its type picks the handler. With none active, the rethrow would end the program.
  try {
    throw;
  } catch (const CBaseException& e) {
    std::u16string text = u"ErrorCode=" + com::FormatDecimal(e.GetErrorCode()) + u" " + e.GetMessage();
    if (!e.GetDescription().empty()) text += u": " + e.GetDescription();
    return text;
  } catch (const ComError& e) {
    // The cast makes the code unsigned: E_FAIL, 0x80004005, is logged as 2147500037 and not as a
    // negative number.
    return u"COM exception " + com::FormatDecimal(static_cast<std::uint32_t>(e.hr)) + u" " + e.description;
  } catch (const std::exception& e) {
    return u"C++ Exception " + com::FromUtf8(e.what());
  } catch (...) {
    return u"Unhandled Exception";
  }
}

}  // namespace

CPersistenceManager::CPersistenceManager(IPersistenceHost& host) : host_(host) {}

template <class Call>
void CPersistenceManager::Report(Call&& call) {
  try {
    call();
  } catch (...) {
    host_.LogError(u"CPersistenceManager: " + DescribeCurrentException());
  }
}

void CPersistenceManager::Register(IPersistence& object) {
  std::lock_guard lock(mutex_);
  // The position is all that ties an object to its stored text: the third object registered gets
  // the third text, so a changed registration order hands texts to the wrong objects.
  objects_.push_back(&object);
}

std::size_t CPersistenceManager::RegisteredCount() const {
  std::lock_guard lock(mutex_);
  return objects_.size();
}

bool CPersistenceManager::HasDeviceType() const {
  std::lock_guard lock(mutex_);
  return !deviceType_.IsEmpty();
}

CDeviceType CPersistenceManager::GetDeviceType() const {
  std::lock_guard lock(mutex_);
  return deviceType_;
}

void CPersistenceManager::SetDeviceType(const CDeviceType& deviceType) {
  CDeviceType copy = deviceType.Clone();
  std::lock_guard lock(mutex_);
  deviceType_ = std::move(copy);
  // Counted so that a save which read the former device type does not clear the flags of this one.
  ++changes_;
}

std::uint32_t CPersistenceManager::GetDataSetState() const {
  std::lock_guard lock(mutex_);
  return dataSetState_;
}

void CPersistenceManager::SetDataSetState(std::uint32_t state) {
  std::lock_guard lock(mutex_);
  // An equal value neither marks the data set dirty nor reaches the host.
  if (state == dataSetState_) return;
  dataSetState_ = state;
  MarkDirtyLocked();
  Report([&] { host_.OnDataSetStateChanged(state); });
}

bool CPersistenceManager::IsModifiedInDevice() const {
  std::lock_guard lock(mutex_);
  return modifiedInDevice_;
}

void CPersistenceManager::SetIsModifiedInDevice(bool modified) {
  std::lock_guard lock(mutex_);
  if (modified == modifiedInDevice_) return;
  modifiedInDevice_ = modified;
  MarkDirtyLocked();
  Report([&] { host_.OnModifiedInDeviceChanged(modified); });
}

bool CPersistenceManager::IsDirty() const {
  std::lock_guard lock(mutex_);
  return dirty_ || deviceType_.IsDirty() || repository_.IsDirty() ||
         std::any_of(objects_.begin(), objects_.end(), [](const IPersistence* o) { return o->IsDirty(); });
}

void CPersistenceManager::SetDirty() {
  std::lock_guard lock(mutex_);
  MarkDirtyLocked();
}

// --- writing ---

struct CPersistenceManager::SavedDataSet {
  stored_data_set::Written fields;
  bool wasDirty = false;
  std::uint64_t changes = 0;  // of the manager's own fields
  std::uint64_t repositoryStores = 0;
};

CPersistenceManager::SavedDataSet CPersistenceManager::ReadForSave() const {
  std::lock_guard lock(mutex_);
  if (deviceType_.IsEmpty()) THROW_BASE_EXCEPTION(ERR_NOT_INITIALIZED, u"The data set has no device type");
  SavedDataSet saved;
  saved.wasDirty = IsDirty();
  saved.changes = changes_;
  saved.fields.deviceType = deviceType_.WriteToXML();
  saved.fields.dataSetState = dataSetState_;
  saved.fields.modifiedInDevice = modifiedInDevice_;
  // The repository has a mutex of its own and can be stored to without mutex_, so the store count
  // has to come from the same call as the entries.
  saved.fields.entries = repository_.Entries(saved.repositoryStores);
  saved.fields.texts.reserve(objects_.size());
  for (const IPersistence* object : objects_) saved.fields.texts.push_back(object->SaveToString());
  return saved;
}

void CPersistenceManager::ClearSaved(const SavedDataSet& saved) {
  std::lock_guard lock(mutex_);
  // If the save read changes_ as 7 and a setter made it 8 during the write, both flags stay set
  // for the next save.
  if (changes_ == saved.changes) {
    deviceType_.ClearDirty();
    dirty_ = false;
  }
  repository_.ClearDirtyUnlessStoredSince(saved.repositoryStores);
  // An object registered after the read has no text in `saved` and keeps its flag: with 3 texts
  // and 4 objects, the fourth is not touched.
  for (std::size_t i = 0; i < saved.fields.texts.size() && i < objects_.size(); ++i)
    objects_[i]->ClearDirtyIfSaved(saved.fields.texts[i]);
}

void CPersistenceManager::MarkDirtyLocked() {
  dirty_ = true;
  ++changes_;
}

HRESULT CPersistenceManager::WriteToStream(com::IStream& stream, bool clearDirty) {
  if (!CheckState(kSaveStates, u"CDTMBase::_Save")) return E_FAIL;
  CallNotification(kNotifySaveStarting);
  HRESULT result = S_OK;
  bool changed = false;
  try {
    // The data set is read as one step and written after it: a store never waits for the frame's
    // stream, and a failed write leaves every flag set.
    const SavedDataSet saved = ReadForSave();
    com::StreamWriter writer(stream);
    stored_data_set::Write(writer, saved.fields);
    if (clearDirty) {
      ClearSaved(saved);
      // Set only after the write and the clearing went through, so a failed save, or one that
      // keeps the flags, announces no change.
      changed = saved.wasDirty;
    }
  } catch (...) {
    host_.LogError(u"CDTMBase::_Save: " + DescribeCurrentException());
    result = E_FAIL;
  }
  // The frame hears of the stored change outside the data-set lock: it may well read the data set.
  if (changed) Report([&] { host_.SignalParameterChanged(); });
  CallNotification(kNotifySaveFinished);
  return result;
}

HRESULT CPersistenceManager::CalculatePersistSize(std::uint64_t* size) {
  if (!size) return E_POINTER;
  *size = 0;
  try {
    const SavedDataSet saved = ReadForSave();
    // The size comes from a real write into memory, through the same Write a save uses, so the two
    // cannot drift apart.
    com::ComPtr<com::CMemoryStream> memory(new com::CMemoryStream());
    com::StreamWriter writer(*memory);
    stored_data_set::Write(writer, saved.fields);
    *size = memory->bytes().size() & 0xFFFFFFFFu;
    return S_OK;
  } catch (...) {
    host_.LogError(u"CDTMBase::_GetSizeMax: " + DescribeCurrentException());
    return E_FAIL;
  }
}

// --- reading ---

void CPersistenceManager::SetStartPosition(com::StreamReader& reader) {
  if (reader.Position() == 0) return;
  host_.LogWarning(u"Stream pointer is not 0!");
  // Only a pointer at the very end is moved: in a stream of 200 bytes, position 200 goes back to
  // 0, while position 50 stays and reading starts there.
  if (reader.Remaining() == 0) {
    host_.LogWarning(u"Stream pointer was at the end of the stream. Set pointer to 0!");
    reader.SeekTo(0);
  }
}

void CPersistenceManager::Load(com::IStream& stream) {
  com::StreamReader reader(stream);
  SetStartPosition(reader);
  // The head is enough to judge the device type, so a refused one costs no reading of the
  // remaining fields.
  stored_data_set::Contents stored = stored_data_set::ReadHead(reader);
  if (!host_.VerifyDeviceType(stored.deviceType)) {
    THROW_BASE_EXCEPTION(ERR_DEVICE_TYPE_NOT_SUPPORTED,
                         u"Callback_VerifyDeviceType refused the stored device type");
  }
  const bool newDataSet = deviceType_.IsEmpty();
  if (newDataSet && host_.GetDtmState() == DtmState::Zombie) {
    THROW_BASE_EXCEPTION(ERR_STATE_MACHINE, u"Reload in state Zombie not allowed!");
  }
  // Everything is read before anything changes: a stream refused here leaves the instance as it was.
  stored_data_set::ReadRest(reader, stored);
  if (newDataSet) {
    // Has to come before the object count is taken, since this hook registers the objects of a new
    // data set, and before the stored values, which replace its defaults.
    host_.InitNew(stored.deviceType);
    deviceType_ = stored.deviceType;
    ++changes_;
  }

  // Objects are matched by position; texts beyond the registered objects are not taken.
  std::size_t count = objects_.size();
  // With 5 objects and 3 stored, count is 3 and the last two objects keep their values; with 7
  // stored it is 5. Version 0 stores no number, so each registered object needs a text.
  if (stored.version != 0) count = std::min<std::size_t>(count, stored.objectCount);
  if (stored.texts.size() < count) {
    // Reached only for version 0, as later versions read exactly objectCount texts or fail. A read
    // error beyond the needed texts is therefore ignored.
    if (stored.textsCutShort) std::rethrow_exception(stored.textsCutShort);
    THROW_BASE_EXCEPTION(ERR_STREAM,
                         u"The stream ends before object " + com::FormatDecimal(stored.texts.size()));
  }
  // A separate pass before the first LoadFromString: otherwise a refused second text would leave
  // the first object already changed.
  for (std::size_t i = 0; i < count; ++i) objects_[i]->CheckStoredText(stored.texts[i]);

  CallNotification(kNotifyLoadDeviceTypeAccepted);
  if (stored.version >= 2) SetDataSetState(stored.dataSetState);
  if (stored.version >= 3) SetIsModifiedInDevice(stored.modifiedInDevice);
  if (stored.version >= 4) {
    // Stored entries are merged in: a key the stream lacks keeps its present value.
    for (const auto& [key, value] : stored.entries) repository_.SetValue(key, value);
    repository_.ClearDirty();
  }
  for (std::size_t i = 0; i < count; ++i) objects_[i]->LoadFromString(stored.texts[i]);
  // A new data set read whole is clean; one read over an existing data set differs from what the
  // frame stored last.
  dirty_ = !newDataSet;
  // A save that read the data set before this load finds another count and leaves the manager's
  // flag alone.
  ++changes_;
}

HRESULT CPersistenceManager::ReadFromStream(com::IStream& stream) {
  std::lock_guard lock(mutex_);
  // A load refused here returns before the try block and sends no finished notification.
  if (!CheckState(kLoadStates, u"CDTMBase::_Load")) return E_FAIL;
  HRESULT result = S_OK;
  try {
    Load(stream);
  } catch (...) {
    host_.LogError(u"CDTMBase::_Load: " + DescribeCurrentException());
    result = E_FAIL;
  }
  CallNotification(kNotifyLoadFinished);
  return result;
}

// --- helpers ---

template <std::size_t N>
bool CPersistenceManager::CheckState(const DtmState (&allowed)[N], const char16_t* operation) {
  const DtmState state = host_.GetDtmState();
  if (std::find(std::begin(allowed), std::end(allowed), state) != std::end(allowed)) return true;
  host_.LogError(std::u16string(operation) + u": ErrorCode=" + com::FormatDecimal(ERR_STATE_MACHINE) + u" " +
                 BaseErrorText(ERR_STATE_MACHINE) + u" in state " + DtmStateName(static_cast<int>(state)));
  return false;
}

void CPersistenceManager::CallNotification(int code) {
  Report([&] { host_.OnStateNotification(code); });
}

// --- the data-set lock ---

bool CPersistenceManager::IsLockHeld() const {
  std::lock_guard lock(lockMutex_);
  // While the frame holds the data set, a count left from an earlier take does not pass as a held
  // lock.
  return lockCount_ >= 1 && !frameHoldsDataSet_;
}

void CPersistenceManager::SetFrameHoldsDataSet(bool holds) {
  std::lock_guard lock(lockMutex_);
  frameHoldsDataSet_ = holds;
}

bool CPersistenceManager::Lock() {
  std::lock_guard lock(lockMutex_);
  if (frameHoldsDataSet_ || !host_.HasContainer()) return false;
  if (lockCount_ > 0) {
    ++lockCount_;
    return true;
  }
  // Only the first take asks the frame. Two Lock calls give count 2 and one LockDataSet; the first
  // Unlock lowers it to 1, the second releases.
  if (!host_.LockDataSet()) return false;
  lockCount_ = 1;
  return true;
}

bool CPersistenceManager::Unlock() {
  std::lock_guard lock(lockMutex_);
  if (frameHoldsDataSet_ || !host_.HasContainer() || lockCount_ == 0) return false;
  if (lockCount_ > 1) {
    --lockCount_;
    return true;
  }
  // The last release: the frame hears of a pending change while the lock is still held.
  NotifyModified();
  const bool released = host_.UnlockDataSet();
  // When the frame refuses the release, the count stays 1, so the lock still passes as held and
  // Unlock can be called again.
  if (released) lockCount_ = 0;
  return released;
}

void CPersistenceManager::NotifyModified() {
  std::lock_guard lock(lockMutex_);
  if (!host_.HasContainer() || !IsDirty()) return;
  // `took` keeps the count balanced: a lock the caller already holds is used but not released
  // here. If the lock cannot be had, no request is sent.
  const bool took = !IsLockHeld() && Lock();
  if (IsLockHeld()) host_.SignalSaveRequest();
  if (took) Unlock();
}
