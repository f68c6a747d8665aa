// The factory page frmFactory: backup and restore, the GSD ident-number selector and the factory
// reset, all read at once (answer 4400) and written one tab at a time (codes 30..32).
#include "krg60ui/codecs/enumeration.h"
#include "krg60ui/pages/page_support.h"

namespace krg60ui::pages {
namespace {

struct FactoryChoice {
  const char16_t* tabName;
  int tab;
  const char16_t* list;
  const char16_t* tag;
  std::u16string (*toText)(std::int32_t);
  std::u16string (*toHex)(const std::u16string&);
  int writeCode;
  std::initializer_list<const char16_t*> entries;
};

// In the order the answer fills them.
const FactoryChoice kChoices[] = {
    {u"Backup Restore",
     0,
     u"CmbBackupRestore",
     u"BackupRestore",
     mEnumeration::BackupRestoreToText,
     mEnumeration::BackupRestoreToHex,
     30,
     {u"Initial Value", u"Restore Factory Calibration", u"Restore Trd Blk Default Data"}},
    {u"GSD",
     1,
     u"CmbGSD",
     u"GSDIdentNumber",
     mEnumeration::GSDIdentNumberToText,
     mEnumeration::GSDIdentNumberToHex,
     31,
     {u"Profile Specific", u"Manufacturer Specific"}},
    {u"Factory Reset",
     2,
     u"cmbFactoryReset",
     u"FactoryReset",
     mEnumeration::FactoryResetToText,
     mEnumeration::FactoryResetToHex,
     32,
     {u"No Function", u"Factory Reset Parameters", u"Warm Startup", u"Factory Reset Address"}},
};

}  // namespace

void BuildFactory(UserCntrl& control) {
  ui::TabControl& tabs = control.Tabs(u"SSTabFactory");
  for (const FactoryChoice& choice : kChoices) control.AddCombo(tabs.Page(choice.tab), choice.list, true);
}

void FillFactoryChoiceLists(UserCntrl& control) {
  // Backup and restore first, then the reset, then the GSD selector.
  for (std::size_t i : {0u, 2u, 1u}) Fill(control.Combo(kChoices[i].list), kChoices[i].entries);
}

void ShowFactory(UserCntrl& control, const Reply& reply) {
  for (const FactoryChoice& choice : kChoices) {
    ui::ComboBox& list = control.Combo(choice.list);
    Select(list, choice.toText(reply.Number(choice.tag)));
    Keep(control, list, reply.Value(choice.tag));
    Loaded(list);
  }
}

std::optional<WriteRequest> EncodeFactory(UserCntrl& control) {
  for (const FactoryChoice& choice : kChoices)
    if (control.tabName == choice.tabName)
      return Request(choice.writeCode,
                     {Choice(control, control.Combo(choice.list), choice.toHex, choice.tabName)});
  return std::nullopt;
}

}  // namespace krg60ui::pages
