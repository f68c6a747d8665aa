/*
 * Assembles the device's GSD text from constant tables and embeds it in the DTM information
 * template. BuildGsd writes the header, the keyword assignments, one comment line and then the
 * modules, in table order. GsdText and InformationTemplate each build their string on the first
 * call and return that same string afterwards. The template fetches the GSD itself, so the two can
 * be called in either order.
 */
#include "devicedtm/krg60/device_description.h"

#include "com/text.h"

namespace krg60 {
namespace {

// Both texts reach the output verbatim: a string value has to bring its own quotes, and what
// follows a semicolon in a value is a GSD comment.
struct GsdAssignment {
  const char16_t* keyword;
  const char16_t* value;
};

constexpr GsdAssignment kGsdAssignments[] = {
    {u"GSD_Revision", u"1"},
    {u"Vendor_Name", u"\"Korlen\""},
    {u"Model_Name", u"\"KRG60-P\""},
    {u"Revision", u"\"1.0\""},
    {u"Ident_Number", u"0x1A2E; 0x9760"},  // the second number is the PA profile's ident number
    {u"Protocol_Ident", u"0"},
    {u"Station_Type", u"0"},
    {u"Bitmap_Device", u"\"KRG60P\""},
    {u"FMS_supp", u"0"},
    {u"Hardware_Release", u"\"1.00\""},
    {u"Software_Release", u"\"1.00\""},
    {u"31.25_supp", u"1"},
    {u"45.45_supp", u"1"},
    {u"93.75_supp", u"1"},
    {u"187.5_supp", u"1"},
    {u"MaxTsdr_31.25", u"100"},
    {u"MaxTsdr_45.45", u"250"},
    {u"MaxTsdr_93.75", u"1000"},
    {u"MaxTsdr_187.5", u"1000"},
    {u"Redundancy", u"0"},
    {u"Repeater_Ctrl_Sig", u"0"},
    {u"24V_Pins", u"0"},
    {u"Freeze_Mode_supp", u"0"},
    {u"Sync_Mode_supp", u"0"},
    {u"Auto_Baud_supp", u"0"},
    {u"Set_Slave_Add_supp", u"1"},
    {u"Min_Slave_Intervall", u"250"},
    {u"Modular_Station", u"1"},
    {u"Max_Module", u"12 ; 10 AI + 2 AO"},
    {u"Max_Input_Len", u"80 ; 10 AI (50) + 2 AO (30 )"},
    {u"Max_Output_Len", u"20 ; 2 AO"},
    {u"Max_Data_Len", u"100 ; 10 AI (50) + 2 AO (50 )"},
    {u"Max_Diag_Data_Len", u"20"},
    {u"Slave_Family", u"12"},
    {u"User_Prm_Data_Len", u"0"},
};

// The leading semicolon makes this line a GSD comment, so it assigns nothing.
constexpr char16_t kUserPrmComment[] = u";Ext_User_Prm_Data_Const(0)   = 0x00,0x00,0x00";

struct GsdModule {
  const char16_t* comment;  // the comment line before the module, or null
  const char16_t* name;
  const char16_t* configuration;
};

// Row order matters, because BuildGsd numbers modules by position: EMPTY_MODULE, the third row,
// becomes module 3, and a row inserted before it would make it 4. Blanks at either end of a name
// are kept.
constexpr GsdModule kGsdModules[] = {
    {u";Modules for Analog Input", u"Analog Input (short)", u"0x94"},
    {nullptr, u"Analog Input (long)", u"0x42, 0x84, 0x08, 0x05"},
    {u";Empty module", u"EMPTY_MODULE", u"0x00"},
    {u";Modules for Analog Output", u"eSP ", u"0x82, 0x84, 0x08, 0x05"},
    {nullptr, u" SP ", u"0xA4"},
    {nullptr, u"eSP + RB + POS_D ", u"0xC6, 0x84, 0x86, 0x08, 0x05, 0x08, 0x05, 0x05, 0x05"},
    {nullptr, u" SP + RB + POS_D ", u"0x96, 0xA4"},
    {nullptr, u"eSP + CHECKBACK ", u"0xC3, 0x84, 0x82, 0x08, 0x05, 0x0A"},
    {nullptr, u" SP + CHECKBACK ", u"0x92, 0xA4"},
    {nullptr, u"eSP + RB + POS_D + CB ", u"0xC7, 0x84, 0x89, 0x08, 0x05, 0x08, 0x05, 0x05, 0x05, 0x0A"},
    {nullptr, u" SP + RB + POS_D + CB ", u"0x99, 0xA4"},
    {nullptr, u"eRCAS_IN + RCAS_OUT ", u"0xC4, 0x84, 0x84, 0x08, 0x05, 0x08, 0x05"},
    {nullptr, u" RCAS_IN + RCAS_OUT ", u"0xB4"},
    {nullptr, u"eRCAS_IN + RCAS_OUT + CB ", u"0xC5, 0x84, 0x87, 0x08, 0x05, 0x08, 0x05, 0x0A"},
    {nullptr, u" RCAS_IN + RCAS_OUT + CB ", u"0x97, 0xA4"},
    {nullptr, u"eSP+RB+RCASIN+RCASOUT+POS_D+CB",
     u"0xCB,0x89,0x8E,0x08,0x05,0x08,0x05,0x08,0x05,0x08,0x05,0x05,0x05,0x0A"},
    {nullptr, u" SP+RB+RCASIN+RCASOUT+POS_D+CB", u"0x9E,0xA9"},
};

// Keywords padded to one column, as the maker's GSD files lay them out.
constexpr std::size_t kKeywordColumn = 24;

std::u16string BuildGsd() {
  std::u16string gsd = u"\n#Profibus_DP\n";
  for (const GsdAssignment& a : kGsdAssignments) {
    std::u16string keyword(a.keyword);
    // Pads but never cuts: GSD_Revision has 12 characters and gets 12 blanks, while a keyword of
    // 24 or more would still get one blank before the equals sign.
    keyword.resize(std::max(kKeywordColumn, keyword.size() + 1), u' ');
    gsd += keyword + u"= " + a.value + u"\n";
  }
  gsd += std::u16string(kUserPrmComment) + u"\n";
  int number = 0;
  for (const GsdModule& m : kGsdModules) {
    if (m.comment) gsd += std::u16string(m.comment) + u"\n";
    // The backslash continues the module line; the configuration bytes follow on their own line.
    gsd += u"Module    = \"" + std::u16string(m.name) + u"\" \\\n" + m.configuration + u"\n";
    gsd += com::FormatDecimal(++number) + u"\nEndModule\n;\n";
  }
  return gsd + u"\t\n\t";
}

}  // namespace

// The local static is built once, even when first calls run concurrently, and the returned
// reference stays valid until the statics are destroyed.
const std::u16string& GsdText() {
  static const std::u16string text = BuildGsd();
  return text;
}

const std::u16string& InformationTemplate() {
  static const std::u16string text = BuildInformationTemplate({u"KRG60-MP", u"20026", u"6702", GsdText()});
  return text;
}

}  // namespace krg60
