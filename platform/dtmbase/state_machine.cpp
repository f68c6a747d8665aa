/*
 * Decides by table whether an entry may be called in a state, and tells observers of state
 * changes. Each rule holds a mask with one bit per state; IsEntryAllowed tests the bit, and
 * VerifyEntry turns a refusal into an exception. CStateTracker stands apart from the table: it
 * keeps observer pointers with the state each waits for, under its own mutex, and does not check
 * whether a change is permitted.
 */
#include "dtmbase/state_machine.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "com/errors.h"

namespace {

using S = DtmState;

// One bit per state, at the state's number: states numbered 0 and 3 give 1 + 8 = 9.
constexpr std::uint32_t Mask(std::initializer_list<DtmState> states) {
  std::uint32_t mask = 0;
  for (DtmState s : states) mask |= 1u << static_cast<int>(s);
  return mask;
}

// Twelve bits, for state numbers 0 to 11; IsEntryAllowed has the same limit, so a further state
// needs both changed.
constexpr std::uint32_t kAll = 0xFFFu;
constexpr std::uint32_t kAlive = kAll & ~Mask({S::Zombie, S::Destroyed});
constexpr std::uint32_t kCommunicating =
    Mask({S::CommunicationSet, S::GoingOnline, S::Online, S::GoingOffline});
constexpr std::uint32_t kHasDataSet = Mask({S::ExistingCreated, S::Running, S::Configured}) | kCommunicating;

struct EntryRule {
  DtmEntry entry;
  const char16_t* name;
  std::uint32_t accepted;
};

// The frame's ordinary road: Up -(IPersistStreamInit InitNew)- NewCreated -(Environment)- NewEnabled
// -(IDtm InitNew)- Running -(Config)- Configured, or Up -(Load)- ExistingCreated -(Environment)-
// Running -(Config)- Configured; then SetCommunication / release of it, Save from Configured on, and
// PrepareToRelease into Zombie, from which a new InitNew or Load may revive the object.
constexpr EntryRule kRules[] = {
    {DtmEntry::PersistInitNew, u"IPersistStreamInit::InitNew", Mask({S::Up, S::Zombie})},
    {DtmEntry::Load, u"IPersistStreamInit::Load", Mask({S::Up, S::Zombie})},
    {DtmEntry::Save, u"IPersistStreamInit::Save", Mask({S::Configured}) | kCommunicating},
    {DtmEntry::GetSizeMax, u"IPersistStreamInit::GetSizeMax", kAll},
    {DtmEntry::IsDirty, u"IPersistStreamInit::IsDirty", kAll},
    {DtmEntry::GetClassID, u"IPersistStreamInit::GetClassID", kAll},
    {DtmEntry::Environment, u"IDtm::Environment", Mask({S::NewCreated, S::ExistingCreated})},
    {DtmEntry::InitNew, u"IDtm::InitNew", Mask({S::Up, S::NewCreated, S::NewEnabled})},
    {DtmEntry::Config, u"IDtm::Config", Mask({S::ExistingCreated, S::Running, S::Configured})},
    {DtmEntry::SetLanguage, u"IDtm::SetLanguage", kAlive},
    {DtmEntry::GetFunctions, u"IDtm::GetFunctions", kAlive},
    {DtmEntry::InvokeFunctionRequest, u"IDtm::InvokeFunctionRequest",
     Mask({S::Running, S::Configured}) | kCommunicating},
    {DtmEntry::SetCommunication, u"IDtm::SetCommunication", Mask({S::Configured})},
    {DtmEntry::PrepareToReleaseCommunication, u"IDtm::PrepareToReleaseCommunication", kCommunicating},
    {DtmEntry::ReleaseCommunication, u"IDtm::ReleaseCommunication", kCommunicating},
    {DtmEntry::PrepareToRelease, u"IDtm::PrepareToRelease", kAll & ~Mask({S::Zombie})},
    {DtmEntry::PrepareToDelete, u"IDtm::PrepareToDelete", kAlive},
    {DtmEntry::GetInformation, u"IDtmInformation::GetInformation", kAlive},
    {DtmEntry::GetParameters, u"IDtmParameter::GetParameters", kHasDataSet},
    {DtmEntry::SetParameters, u"IDtmParameter::SetParameters", kHasDataSet},
    {DtmEntry::ActiveXInformation, u"IDtmActiveXInformation", kAlive},
    {DtmEntry::OnlineParameter, u"IDtmOnlineParameter",
     Mask({S::CommunicationSet, S::GoingOnline, S::Online})},
    {DtmEntry::BaseServices, u"IDTMBaseServices", kAlive},
};

// A linear search, so the order of the table does not matter, but an entry without a row raises
// ERR_STATE_MACHINE even where only its name is asked for.
const EntryRule& RuleOf(DtmEntry entry) {
  for (const EntryRule& rule : kRules)
    if (rule.entry == entry) return rule;
  THROW_BASE_EXCEPTION(ERR_STATE_MACHINE, u"Unknown entry");
}

}  // namespace

std::u16string DtmEntryName(DtmEntry entry) {
  return RuleOf(entry).name;
}

bool IsEntryAllowed(DtmEntry entry, DtmState state) {
  const int bit = static_cast<int>(state);
  // A number outside the twelve bits is refused before the shift, which would be undefined for a
  // negative count or one past the width of the mask.
  if (bit < 0 || bit >= 12) return false;
  return (RuleOf(entry).accepted >> bit) & 1u;
}

void VerifyEntry(DtmEntry entry, DtmState state) {
  if (!IsEntryAllowed(entry, state))
    THROW_BASE_EXCEPTION(ERR_STATE_MACHINE, DtmEntryName(entry) + u" is not allowed in state " +
                                                DtmStateName(static_cast<int>(state)));
}

void CStateTracker::Register(IStateObserver& observer, DtmState entered) {
  std::lock_guard lock(mutex_);
  // Only the pointer is kept, so the observer must outlive its registration; one registered twice
  // for a state is told twice.
  observers_.emplace_back(&observer, entered);
}

void CStateTracker::Unregister(IStateObserver& observer) {
  std::lock_guard lock(mutex_);
  // Removes the observer for every state it registered for; finding none is no error.
  std::erase_if(observers_, [&](const auto& entry) { return entry.first == &observer; });
}

void CStateTracker::Notify(DtmState left, DtmState entered, const std::u16string& detail) {
  // The matching observers are copied out and called after the lock is released, so that
  // OnStateChanged may call Register or Unregister without deadlock; what such a call changes
  // counts from the next Notify.
  std::vector<IStateObserver*> told;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [observer, state] : observers_)
      if (state == entered) told.push_back(observer);
  }
  for (IStateObserver* observer : told) {
    try {
      observer->OnStateChanged(left, entered, detail);
    } catch (...) {
    }
  }
}
