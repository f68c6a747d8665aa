// After it writes the device, KRG60PDTM tells every control which page answers read what it wrote:
// a page write under the id of its request, a download under none.
#include <algorithm>

#include "com/text.h"
#include "dtmbase/request_id.h"
#include "dtmbase/ui_manager.h"
#include "krg60_fixture.h"
#include "xml/dom.h"

namespace krg60::test {
namespace {

using WrittenNotes = Krg60Test;

// A note as (request id, the answers it names as "code" or "code/block").
struct Note {
  std::u16string id;
  std::vector<std::u16string> answers;
  bool operator==(const Note&) const = default;
};

std::vector<Note> NotesOf(const std::vector<std::u16string>& texts) {
  std::vector<Note> notes;
  for (const std::u16string& text : texts) {
    xml::Document document;
    if (!document.LoadXml(text)) {
      notes.push_back({u"unreadable", {}});
      continue;
    }
    Note note{RequestIdOf(text), {}};
    for (const xml::Node& written : document.SelectNodes(u"/ViewData/Written")) {
      const auto block = written.GetAttribute(u"block");
      note.answers.push_back(written.GetAttribute(u"answer").value_or(u"") + (block ? u"/" + *block : u""));
    }
    notes.push_back(note);
  }
  return notes;
}

TEST_F(WrittenNotes, NameTheAnswersThatReadWhatAPageWrote) {
  struct Case {
    const char* name;
    std::u16string code;
    std::vector<std::u16string> values;
    std::vector<std::u16string> answers;
  };
  const Case cases[] = {
      {"AI 3 basic settings",
       u"2",
       {u"08", u"0308", u"40A00000", u"42C8000000000000053E02", u"3"},
       {u"300/3", u"400/3", u"500/3", u"700/3", u"2700"}},
      {"Trd 1 output scale", u"14", {u"44548000C348000003E902"}, {u"1500", u"2500"}},
      {"tag", u"1", {std::u16string(32, u'5') + std::u16string(32, u'4')}, {u"100"}},
  };
  Connect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = control_->WrittenNotes().size();
    std::u16string reply;
    ASSERT_EQ(dtm_->RequestWrite(c.code, WithRequestId(RequestDocument(c.values), u"41"), &reply), S_OK);
    const auto after = [&] {
      const auto notes = control_->WrittenNotes();
      return std::vector<std::u16string>(notes.begin() + static_cast<std::ptrdiff_t>(before), notes.end());
    };
    ASSERT_TRUE(WaitUntil([&] { return !NotesOf(after()).empty(); }));
    const auto notes = NotesOf(after());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].id, u"41");
    EXPECT_EQ(notes[0].answers, c.answers);
  }
}

TEST_F(WrittenNotes, ADownloadNamesEveryTransducerTab) {
  Connect();
  ASSERT_TRUE(RequestDownload(u"down"));
  WaitFinished("OnDownloadFinished");
  Core().GetUIManager().WaitIdle();
  const auto notes = NotesOf(control_->WrittenNotes());
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].id, u"");
  for (int tab = 1; tab <= 10; ++tab) {
    const std::u16string answer = com::FormatDecimal(1400 + 100 * tab);
    EXPECT_NE(std::find(notes[0].answers.begin(), notes[0].answers.end(), answer), notes[0].answers.end())
        << Narrow(answer);
  }
}

// A write that puts nothing on the bus changes nothing a control read: no note goes out.
TEST_F(WrittenNotes, AWriteThatSendsNothingNamesNothing) {
  struct Case {
    const char* name;
    std::u16string code;
    std::vector<std::u16string> values;
  };
  const Case cases[] = {
      {"a value the page must write left out", u"2", {u"None", u"None", u"40A00000", u"None", u"3"}},
      {"a value of the wrong length", u"14", {u"4454"}},
      {"a block the page does not reach",
       u"2",
       {u"08", u"0308", u"40A00000", u"42C8000000000000053E02", u"99"}},
  };
  Connect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bus_.ClearAccessLogs();
    const std::size_t before = control_->Updates().size();
    std::u16string reply;
    // Refused at once, or taken and written as nothing: either way no write reaches the bus.
    const bool taken = SUCCEEDED(dtm_->RequestWrite(c.code, RequestDocument(c.values), &reply));
    // A state read queued behind the write: its answer comes after all the write sends.
    ASSERT_EQ(dtm_->RequestRead(u"90", RequestDocument({u"None"}), &reply), S_OK);
    ASSERT_TRUE(control_->WaitForUpdates(before + (taken ? 2 : 1)));
    Core().GetUIManager().WaitIdle();
    const auto accesses = Accesses();
    EXPECT_TRUE(
        std::none_of(accesses.begin(), accesses.end(), [](const Access& a) { return !a.written.empty(); }));
    EXPECT_TRUE(NotesOf(control_->WrittenNotes()).empty());
  }
}

TEST_F(WrittenNotes, AWriteToADeviceNotConnectedNamesNothing) {
  bus_.Unplug(kAddress);
  Connect(false);
  ASSERT_EQ(Write(u"14", {u"44548000C348000003E902"}), S_OK);
  ASSERT_EQ(WaitForReplies(1), (std::vector<Update>{{0, u""}}));
  EXPECT_TRUE(NotesOf(control_->WrittenNotes()).empty());
}

}  // namespace
}  // namespace krg60::test
