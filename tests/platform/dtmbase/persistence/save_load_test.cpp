// Save and Load through the persistence manager: round trip, older versions, object counts, dirty
// state, hooks, state checks and the stream position.
#include <gtest/gtest.h>

#include <functional>

#include "support/stream_acting_at.h"
#include "test_instance.h"

namespace {

using namespace persist_test;

// A saved data set whose every part differs from the defaults.
Bytes ChangedDataSet() {
  // InitNew supplies the device type and the default objects; a save fails without a device type,
  // so it has to come before the changes.
  Instance source;
  source.InitNew();
  source.tag.SetValue(u"Field device 7");
  source.bus.Parse(
      u"<BusInformation xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><MasterSlaveBus busAddress='17' "
      u"busMasterConfigurationPart='0A0B' fdt:writeAccess='0'/></BusInformation>");
  source.variables[1]->SetValue(u"");
  source.variables[2]->SetValue(u"<StringObject>12AB</StringObject>");  // stored as itself, read as 12AB
  source.manager.SetDataSetState(2);
  source.manager.SetIsModifiedInDevice(true);
  source.manager.GetRepository().SetValue(u"m_dtmVariables.m_oAlpha", com::Variant::Bstr(u"FF"));
  source.manager.GetRepository().SetValue(u"Extra", com::Variant::Integer(com::VT_I4, -5));
  return source.Save();
}

// A stream of the given version with the test data set's device type and these object texts.
Bytes OlderStream(std::uint32_t version, const std::vector<std::u16string>& texts, std::uint32_t state = 1) {
  // Builds the layout field by field. Version 0 has no identifier, version or object count and
  // starts with the device type. The state joins at version 2, the modified flag at 3 and the
  // repository, here with one entry, at 4. The object texts come last in every version.
  Encoder e;
  if (version > 0) e.Text(kIdentifier).U32(version).U32(static_cast<std::uint32_t>(texts.size()));
  e.Text(kDeviceTypeXml);
  if (version >= 2) e.U32(state);
  if (version >= 3) e.U32(1);
  if (version >= 4) e.U32(1).Text(u"PVTypeTRD").Bstr(u"1111");
  for (const auto& text : texts) e.Text(text);
  return e.bytes;
}

constexpr char16_t kStoredBusInformation[] =
    u"<BusInformation><MasterSlaveBus busAddress='3' busMasterConfigurationPart=''/></BusInformation>";
// Texts are matched to objects by position alone: tag, bus information, then the three variables.
// Changing the order here would put values into the wrong objects.
const std::vector<std::u16string> kStoredTexts{u"T9", kStoredBusInformation, u"2222", u"AA", u"BBBB"};

TEST(SaveLoad, ALoadedDataSetEqualsTheSavedOne) {
  const Bytes stream = ChangedDataSet();
  Instance saved;  // the values the source held, as a second loaded copy would show them
  ASSERT_EQ(saved.Load(stream), S_OK);

  EXPECT_EQ(saved.tag.GetValue(), u"Field device 7");
  EXPECT_EQ(saved.bus.GetBusAddress(), 17);
  EXPECT_EQ(saved.bus.GetBusMasterConfigurationPart(), u"0A0B");
  EXPECT_EQ(saved.bus.GetWriteAccess(), u"0");
  EXPECT_EQ(saved.variables[1]->GetValue(), u"");
  // The source held the whole element text and saved it as it was; the load takes the text inside
  // the element, so the two instances differ here on purpose.
  EXPECT_EQ(saved.variables[2]->GetValue(), u"12AB");
  EXPECT_EQ(saved.manager.GetDataSetState(), 2u);
  EXPECT_TRUE(saved.manager.IsModifiedInDevice());
  EXPECT_EQ(saved.manager.Repository().GetValue(u"m_dtmVariables.m_oAlpha"), com::Variant::Bstr(u"FF"));
  EXPECT_EQ(saved.manager.Repository().GetValue(u"Extra"), com::Variant::Integer(com::VT_I4, -5));
  EXPECT_EQ(saved.manager.Repository().Count(), 4u);
  EXPECT_EQ(saved.manager.GetDeviceType().GetVerInfo_Name(), u"TST");

  // Hooks: device type checked, defaults set once, notifications 2 and 3, the controls told.
  EXPECT_EQ(saved.host.verifyCalls, 1);
  // Loading into an empty instance runs the init-new hook once, which gives the objects their
  // defaults before the stored texts replace them.
  EXPECT_EQ(saved.host.initNewCalls, 1);
  EXPECT_EQ(saved.host.notifications, (std::vector<int>{2, 3}));
  EXPECT_EQ(saved.host.stateNotes, std::vector<std::uint32_t>{2});
  EXPECT_EQ(saved.host.modifiedNotes, std::vector<bool>{true});
  EXPECT_TRUE(saved.host.errors.empty());
  // Read whole into a new instance: nothing to save.
  EXPECT_FALSE(saved.manager.IsDirty());

  // And it stores what it read, so a second generation is identical.
  saved.host.state = DtmState::Configured;
  Instance third;
  ASSERT_EQ(third.Load(saved.Save()), S_OK);
  // The comparison is between the second and third instance and not with the source, whose
  // variable 2 still held the unparsed element text.
  EXPECT_EQ(third.Values(), saved.Values());
  EXPECT_EQ(third.manager.Repository().Entries(), saved.manager.Repository().Entries());
}

// A field the version does not hold keeps its default: state 0, flag false, PVTypeTRD 0000. Such a
// data set is dirty until a save writes it in full; from version 4 on nothing is lacking and it is
// clean.
TEST(SaveLoad, OlderVersionsReadTheirFieldsAndLeaveTheRestDirty) {
  const struct {
    std::uint32_t version;
    std::uint32_t state;    // expected data-set state
    bool modified;          // expected flag
    std::u16string pvType;  // expected repository PVTypeTRD
    bool dirty;
  } cases[] = {
      {0, 0, false, u"0000", true},
      {1, 0, false, u"0000", true},
      {2, 1, false, u"0000", true},
      {3, 1, true, u"0000", true},
      {4, 1, true, u"1111", false},
      {9, 1, true, u"1111", false},  // later versions hold every field of version 4
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    Instance instance;
    ASSERT_EQ(instance.Load(OlderStream(c.version, kStoredTexts)), S_OK);
    EXPECT_EQ(instance.Values()[0], u"T9");
    EXPECT_EQ(instance.bus.GetBusAddress(), 3);
    EXPECT_EQ(instance.variables[2]->GetValue(), u"BBBB");
    // OlderStream writes state 1 unless told otherwise, so 1 shows the field was read and 0 that
    // it was absent, as in versions 0 and 1.
    EXPECT_EQ(instance.manager.GetDataSetState(), c.state);
    EXPECT_EQ(instance.manager.IsModifiedInDevice(), c.modified);
    EXPECT_EQ(instance.manager.Repository().GetValue(u"PVTypeTRD"), com::Variant::Bstr(c.pvType));
    EXPECT_EQ(instance.manager.IsDirty(), c.dirty);
  }
}

TEST(SaveLoad, FewerStoredObjectsLeaveTheRestAtTheirDefaultsAndDirty) {
  Instance instance;
  // The stream's count says 3, so the tag, the bus information and the first variable are read.
  // The last two variables keep 08 and 0080, and the short stream is no error.
  ASSERT_EQ(instance.Load(OlderStream(4, {kStoredTexts.begin(), kStoredTexts.begin() + 3})), S_OK);
  EXPECT_EQ(instance.variables[0]->GetValue(), u"2222");
  EXPECT_EQ(instance.variables[1]->GetValue(), u"08");
  EXPECT_EQ(instance.variables[2]->GetValue(), u"0080");
  // An object the stream did not hold keeps its dirty flag, which in turn makes the whole manager
  // dirty.
  EXPECT_TRUE(instance.variables[2]->IsDirty());
  EXPECT_TRUE(instance.manager.IsDirty());
}

// The count in the header is 7 but only five objects are registered. The first five texts are
// taken by position, the two others make no new objects, and the result is still clean.
TEST(SaveLoad, MoreStoredObjectsThanRegisteredAreNotTaken) {
  std::vector<std::u16string> texts = kStoredTexts;
  texts.push_back(u"<BusInformation>not for anyone</BusInformation>");
  texts.push_back(u"extra");
  Instance instance;
  ASSERT_EQ(instance.Load(OlderStream(4, texts)), S_OK);
  EXPECT_EQ(instance.manager.RegisteredCount(), kObjectCount);
  EXPECT_EQ(instance.variables[2]->GetValue(), u"BBBB");
  EXPECT_FALSE(instance.manager.IsDirty());
}

TEST(SaveLoad, AVersion0StreamShorterThanTheDataSetFailsAndKeepsOnlyTheDefaults) {
  Instance instance;
  // Version 0 carries no count, so the number of registered objects decides how many texts are
  // read. With two texts stored for five objects the stream ends early and the load fails.
  EXPECT_EQ(instance.Load(OlderStream(0, {u"T9", kStoredTexts[1]})), E_FAIL);
  EXPECT_TRUE(instance.host.LastErrorHasCode(522));
  // The defaults came with the init-new hook and stay; nothing of the stream is taken.
  EXPECT_EQ(instance.host.initNewCalls, 1);
  // The text T9 could be read before the stream ran out, yet the tag keeps its default: values
  // must not reach the objects until all of them have been read.
  EXPECT_EQ(instance.tag.GetValue(), u"TST1");
  EXPECT_EQ(instance.bus.GetBusAddress(), 0);
  EXPECT_TRUE(instance.manager.HasDeviceType());
  EXPECT_TRUE(instance.manager.IsDirty());
  // A second Load reads over those defaults without setting them again.
  ASSERT_EQ(instance.Load(OlderStream(0, kStoredTexts)), S_OK);
  // The objects exist since the failed attempt, so the hook is not run again and its count stays
  // at 1.
  EXPECT_EQ(instance.host.initNewCalls, 1);
  EXPECT_EQ(instance.tag.GetValue(), u"T9");
}

TEST(SaveLoad, ReloadKeepsTheDeviceTypeSkipsTheDefaultsAndIsDirty) {
  Instance instance;
  instance.InitNew();
  instance.Save();
  // Load is refused in Configured, so the state is put back to one that allows it.
  instance.host.state = DtmState::Up;
  ASSERT_EQ(instance.Load(ChangedDataSet()), S_OK);
  EXPECT_EQ(instance.host.initNewCalls, 0);
  EXPECT_EQ(instance.tag.GetValue(), u"Field device 7");
  // A reload leaves the data set dirty even though every field came from the stream; the same
  // stream read into a new instance leaves it clean.
  EXPECT_TRUE(instance.manager.IsDirty());
}

// The device type is checked before the init-new hook, so a refusal leaves no objects registered
// and no device type. Notification 2 is missing, but 3 is sent although the load failed.
TEST(SaveLoad, ARefusedDeviceTypeLoadsNothing) {
  Instance instance;
  instance.host.acceptDeviceType = false;
  EXPECT_EQ(instance.Load(ChangedDataSet()), E_FAIL);
  EXPECT_TRUE(instance.host.LastErrorHasCode(575));
  EXPECT_EQ(instance.host.initNewCalls, 0);
  EXPECT_EQ(instance.manager.RegisteredCount(), 0u);
  EXPECT_FALSE(instance.manager.HasDeviceType());
  EXPECT_EQ(instance.host.notifications, std::vector<int>{3});
}

TEST(SaveLoad, ZombieMayReloadButNotCreate) {
  Instance fresh;
  // In Zombie a load needs a data set that is already there. This instance has none and is
  // refused; the one below went through InitNew first and may load.
  fresh.host.state = DtmState::Zombie;
  EXPECT_EQ(fresh.Load(ChangedDataSet()), E_FAIL);
  EXPECT_TRUE(fresh.host.LastErrorHasCode(525));
  EXPECT_NE(fresh.host.errors.back().find(u"Reload in state Zombie not allowed!"), std::u16string::npos);
  EXPECT_FALSE(fresh.manager.HasDeviceType());

  Instance existing;
  existing.InitNew();
  existing.host.state = DtmState::Zombie;
  EXPECT_EQ(existing.Load(ChangedDataSet()), S_OK);
}

TEST(SaveLoad, StateChecksRefuseBeforeAnythingHappens) {
  const DtmState loadRefused[] = {DtmState::NewCreated, DtmState::ExistingCreated, DtmState::Online,
                                  DtmState::Configured};
  for (DtmState state : loadRefused) {
    // A new instance for each state keeps the recorded errors and counters of one round out of the
    // next.
    Instance instance;
    instance.host.state = state;
    EXPECT_EQ(instance.Load(ChangedDataSet()), E_FAIL);
    EXPECT_TRUE(instance.host.LastErrorHasCode(525));
    EXPECT_EQ(instance.host.verifyCalls, 0);
  }
  const DtmState saveRefused[] = {DtmState::Up, DtmState::NewCreated, DtmState::ExistingCreated,
                                  DtmState::Running, DtmState::Zombie};
  for (DtmState state : saveRefused) {
    Instance instance;
    instance.InitNew();
    instance.host.state = state;
    com::ComPtr<com::CMemoryStream> stream(new com::CMemoryStream());
    EXPECT_EQ(instance.manager.WriteToStream(*stream, true), E_FAIL);
    EXPECT_TRUE(instance.host.LastErrorHasCode(525));
    // The refusal comes before the first byte is written and before notification 4, so a caller's
    // stream stays untouched. A save that fails later does send 4 and 5.
    EXPECT_TRUE(stream->bytes().empty());
    EXPECT_TRUE(instance.host.notifications.empty());
  }
}

TEST(SaveLoad, SaveWithClearDirtyCleansAndReportsTheChangeOnce) {
  Instance instance;
  instance.InitNew();
  instance.Save(false);
  EXPECT_TRUE(instance.manager.IsDirty());
  // Saving without clearing is not reported as a parameter change; it leaves the flags as they
  // were.
  EXPECT_EQ(instance.host.parameterChanged, 0);
  instance.Save(true);
  EXPECT_FALSE(instance.manager.IsDirty());
  EXPECT_EQ(instance.host.parameterChanged, 1);
  instance.Save(true);  // nothing changed since
  EXPECT_EQ(instance.host.parameterChanged, 1);
  // Each of the three saves sends 4 and then 5, including the one that cleared nothing and the one
  // that found nothing changed.
  EXPECT_EQ(instance.host.notifications, (std::vector<int>{4, 5, 4, 5, 4, 5}));

  // Every kind of change makes it dirty again; an equal string value does not.
  instance.variables[0]->SetValue(u"0000");
  EXPECT_FALSE(instance.manager.IsDirty());
  // The repository case sets PVTypeTRD to its default 0000 and still counts, because every set
  // there marks dirty. The others need a value that differs from the present one.
  const std::function<void()> changes[] = {
      [&] { instance.variables[0]->SetValue(u"0001"); },
      [&] { instance.bus.SetBusAddress(4); },
      [&] { instance.manager.GetRepository().SetValue(u"PVTypeTRD", com::Variant::Bstr(u"0000")); },
      [&] { instance.manager.SetDataSetState(3); },
      [&] { instance.manager.SetIsModifiedInDevice(true); },
  };
  for (const auto& change : changes) {
    change();
    EXPECT_TRUE(instance.manager.IsDirty());
    // This save cleans the data set again, so each change is shown to set the flag by itself.
    instance.Save(true);
    EXPECT_FALSE(instance.manager.IsDirty());
  }
}

TEST(SaveLoad, SaveFailuresLeaveTheFlagsAndStillNotify) {
  Instance withoutDeviceType;
  withoutDeviceType.SetDefaults();
  withoutDeviceType.host.state = DtmState::Configured;
  com::ComPtr<com::CMemoryStream> stream(new com::CMemoryStream());
  EXPECT_EQ(withoutDeviceType.manager.WriteToStream(*stream, true), E_FAIL);
  EXPECT_TRUE(withoutDeviceType.host.LastErrorHasCode(528));
  // The starting 99 lets the check below tell a size set to 0 on failure from one left alone.
  std::uint64_t size = 99;
  EXPECT_EQ(withoutDeviceType.manager.CalculatePersistSize(&size), E_FAIL);
  EXPECT_EQ(size, 0u);

  Instance instance;
  instance.InitNew();
  stream = new com::CMemoryStream();
  // The stream starts to fail part way through the save. The flags may be cleared only after the
  // whole write succeeded; otherwise the changes would count as stored although the stream is cut
  // short.
  stream->FailWritesAfter(100);
  EXPECT_EQ(instance.manager.WriteToStream(*stream, true), E_FAIL);
  EXPECT_TRUE(instance.host.LastErrorHasCode(522));
  EXPECT_TRUE(instance.manager.IsDirty());
  EXPECT_TRUE(instance.manager.Repository().IsDirty());
  EXPECT_EQ(instance.host.parameterChanged, 0);
  // Notification 5 follows 4 even when the write fails, so a host that began something on 4 can
  // end it.
  EXPECT_EQ(instance.host.notifications, (std::vector<int>{4, 5}));
}

// A change made while the frame's stream is written (here: as the last object's text goes out) is
// not in that stream, so the save leaves it dirty; the next save writes it and cleans.
TEST(SaveLoad, AChangeMadeWhileTheStreamIsWrittenStaysDirty) {
  struct Case {
    const char* name;
    std::function<void(Instance&)> change;
  };
  const Case cases[] = {
      {"last variable", [](Instance& i) { i.variables[2]->SetValue(u"0081"); }},
      {"first variable", [](Instance& i) { i.variables[0]->SetValue(u"0001"); }},
      {"bus information", [](Instance& i) { i.bus.SetBusAddress(4); }},
      {"repository",
       [](Instance& i) { i.manager.GetRepository().SetValue(u"Extra", com::Variant::Bstr(u"1")); }},
      {"data-set state", [](Instance& i) { i.manager.SetDataSetState(3); }},
      {"modified in device", [](Instance& i) { i.manager.SetIsModifiedInDevice(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Instance instance;
    instance.InitNew();
    // Saving without clearing gives the expected bytes and keeps the flags as InitNew left them.
    const Bytes before = instance.Save(false);
    // Finds where the last object's text begins. A text is stored as a 4-byte length and 2 bytes
    // per unit, so 0080 takes 4 + 2 * 4 = 12 bytes and starts 12 bytes before the end.
    const std::uint64_t lastText = before.size() - (4 + 2 * instance.variables[2]->GetValue().size());
    com::ComPtr<krn::test::StreamActingAt> stream(
        new krn::test::StreamActingAt(lastText, [&] { c.change(instance); }));
    EXPECT_EQ(instance.manager.WriteToStream(*stream, true), S_OK);
    // Even the variable being written at that moment goes out with its old value, so the save has
    // to work from texts it read beforehand.
    EXPECT_EQ(stream->bytes(), before) << "the data set as the save read it";
    EXPECT_TRUE(instance.manager.IsDirty());
    // The second save must hold the late change. Had the first one cleared the flag regardless,
    // the change would no longer have been reported as unsaved.
    const Bytes after = instance.Save(true);
    EXPECT_NE(after, before);
    EXPECT_FALSE(instance.manager.IsDirty());
  }
}

TEST(SaveLoad, ExceptionsOfTheNotificationHookAreLoggedAndIgnored) {
  Instance instance;
  instance.InitNew();
  instance.host.throwInNotification = true;
  const Bytes stream = instance.Save();
  // One error for each of the two notifications of the save. The exceptions do not stop it: the
  // stream it returns loads below, where the hook throws as well.
  EXPECT_EQ(instance.host.errors.size(), 2u);
  Instance loaded;
  loaded.host.throwInNotification = true;
  EXPECT_EQ(loaded.Load(stream), S_OK);
}

TEST(SaveLoad, TheStartPositionFollowsTheStreamPointer) {
  const Bytes stored = ChangedDataSet();
  {
    Instance instance;  // handed over at its end: read from 0
    com::ComPtr<com::CMemoryStream> stream(new com::CMemoryStream(stored));
    stream->Seek(0, com::SeekOrigin::End, nullptr);
    EXPECT_EQ(instance.manager.ReadFromStream(*stream), S_OK);
    // The order matters: a position other than 0 is reported first, and only then is it found to
    // be the end and moved back.
    EXPECT_EQ(
        instance.host.warnings,
        (std::vector<std::u16string>{u"Stream pointer is not 0!",
                                     u"Stream pointer was at the end of the stream. Set pointer to 0!"}));
  }
  {
    Instance instance;  // handed over in its middle: read from there
    // Seven bytes that belong to no data set precede the stored one. Reading from 0 would take
    // them for its beginning, so the load has to start at 7.
    Bytes prefixed{1, 2, 3, 4, 5, 6, 7};
    prefixed.insert(prefixed.end(), stored.begin(), stored.end());
    com::ComPtr<com::CMemoryStream> stream(new com::CMemoryStream(prefixed));
    stream->Seek(7, com::SeekOrigin::Begin, nullptr);
    EXPECT_EQ(instance.manager.ReadFromStream(*stream), S_OK);
    EXPECT_EQ(instance.host.warnings, std::vector<std::u16string>{u"Stream pointer is not 0!"});
    EXPECT_EQ(instance.tag.GetValue(), u"Field device 7");
  }
}

TEST(SaveLoad, AnUnknownDataSetStateIsKeptAsItIs) {
  Instance instance;
  // 7 is a state without a word of its own. It is neither refused nor replaced by a default, and
  // the number passes unchanged through this load, a save and a second load.
  ASSERT_EQ(instance.Load(OlderStream(4, kStoredTexts, 7)), S_OK);
  EXPECT_EQ(instance.manager.GetDataSetState(), 7u);
  instance.host.state = DtmState::Configured;
  const Bytes saved = instance.Save();
  Instance again;
  ASSERT_EQ(again.Load(saved), S_OK);
  EXPECT_EQ(again.manager.GetDataSetState(), 7u);
}

}  // namespace
