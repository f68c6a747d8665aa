/*
 * Assembles the device's GSD text from two constant tables and sets it into the DTM information
 * template. BuildGsd writes the keyword assignments first, then the user-parameter comment, then
 * the numbered modules, each table in its own order. GsdText and InformationTemplate keep their
 * results in function-local statics, so each text is built once, on first use, and the returned
 * references stay valid while the library is loaded. The first call of InformationTemplate also
 * builds the GSD text if nothing has asked for it before.
 */
#include "devicedtm/krn40/device_description.h"

#include "com/text.h"
#include "devicedtm/family/description_documents.h"

namespace krn40 {
namespace {

struct GsdAssignment {
  const char16_t* keyword;
  const char16_t* value;
  const char16_t* comment;  // null: no comment
};

// Values go out exactly as written here, so a string value carries its own quotation marks. Some
// figures depend on others: Max_Module is 3 + 2 + 16 + 8 = 29 and Max_Data_Len is 133 + 42 = 175,
// so a changed block count or length has to be carried through them.
constexpr GsdAssignment kGsdAssignments[] = {
    {u"GSD_Revision", u"1", nullptr},
    {u"Vendor_Name", u"\"Korlen\"", nullptr},
    {u"Model_Name", u"\"KRN40-P\"", nullptr},
    {u"Revision", u"\"1.0\"", nullptr},
    {u"Ident_Number", u"0x0C7A", u"0x9760"},  // the ident number of the PROFIBUS PA profile
    {u"Protocol_Ident", u"0", nullptr},
    {u"Station_Type", u"0", nullptr},
    {u"Bitmap_Device", u"\"KRN40P\"", nullptr},
    {u"FMS_supp", u"0", nullptr},
    {u"Hardware_Release", u"\"1.00\"", nullptr},
    {u"Software_Release", u"\"1.00\"", nullptr},
    {u"31.25_supp", u"1", nullptr},
    {u"45.45_supp", u"1", nullptr},
    {u"93.75_supp", u"1", nullptr},
    {u"187.5_supp", u"1", nullptr},
    {u"MaxTsdr_31.25", u"100", nullptr},
    {u"MaxTsdr_45.45", u"250", nullptr},
    {u"MaxTsdr_93.75", u"1000", nullptr},
    {u"MaxTsdr_187.5", u"1000", nullptr},
    {u"Redundancy", u"0", nullptr},
    {u"Repeater_Ctrl_Sig", u"0", nullptr},
    {u"24V_Pins", u"0", nullptr},
    {u"Freeze_Mode_supp", u"0", nullptr},
    {u"Sync_Mode_supp", u"0", nullptr},
    {u"Auto_Baud_supp", u"0", nullptr},
    {u"Set_Slave_Add_supp", u"1", nullptr},
    {u"Min_Slave_Intervall", u"250", nullptr},
    {u"Modular_Station", u"1", nullptr},
    {u"Max_Module", u"29", u"3 AI + 2 AO + 16 DI + 8 DO"},
    {u"Max_Input_Len", u"133", u"3 AI (15) + 2 AO (30 ) +8 DO (56) + 16 DI (32)"},
    {u"Max_Output_Len", u"42", u"2 AO (10) + 8 DO (4)"},
    {u"Max_Data_Len", u"175", u""},
    {u"Max_Diag_Data_Len", u"20", nullptr},
    {u"Slave_Family", u"12", nullptr},
    {u"User_Prm_Data_Len", u"0", nullptr},
};

// Starts with its own semicolon, so it stands in the GSD as a comment line and sets no parameter.
constexpr char16_t kUserPrmComment[] = u";Ext_User_Prm_Data_Const(0)   = 0x00,0x00,0x00";

struct GsdModule {
  const char16_t* groupHeader;  // the comment opening a group, or null inside a group
  const char16_t* name;
  const char16_t* identifier;
};

// The order fixes the module numbers, which BuildGsd counts from 1: EMPTY_MODULE, third here,
// becomes module 3. A row inserted in the middle renumbers every module after it.
constexpr GsdModule kGsdModules[] = {
    {u";Modules for Analog Input", u"Analog Input (short)", u"0x94"},
    {nullptr, u"Analog Input (long)", u"0x42,0x84,0x08,0x05"},
    {u";Empty module", u"EMPTY_MODULE", u"0x00"},
    {u";Modules for Analog Output", u"eSP ", u"0x82,0x84,0x08,0x05"},
    {nullptr, u" SP ", u"0xA4"},
    {nullptr, u"eSP + RB + POS_D ", u"0xC6,0x84,0x86,0x08,0x05,0x08,0x05,0x05,0x05"},
    {nullptr, u" SP + RB + POS_D ", u"0x96,0xA4"},
    {nullptr, u"eSP + CHECKBACK ", u"0xC3,0x84,0x82,0x08,0x05,0x0A"},
    {nullptr, u" SP + CHECKBACK ", u"0x92,0xA4"},
    {nullptr, u"eSP + RB + POS_D + CB ", u"0xC7,0x84,0x89,0x08,0x05,0x08,0x05,0x05,0x05,0x0A"},
    {nullptr, u" SP + RB + POS_D + CB ", u"0x99,0xA4"},
    {nullptr, u"eRCAS_IN + RCAS_OUT ", u"0xC4,0x84,0x84,0x08,0x05,0x08,0x05"},
    {nullptr, u" RCAS_IN + RCAS_OUT ", u"0xB4"},
    {nullptr, u"eRCAS_IN + RCAS_OUT + CB ", u"0xC5,0x84,0x87,0x08,0x05,0x08,0x05,0x0A"},
    {nullptr, u" RCAS_IN + RCAS_OUT + CB ", u"0x97,0xA4"},
    {nullptr, u"eSP+RB+RCASIN+RCASOUT+POS_D+CB",
     u"0xCB,0x89,0x8E,0x08,0x05,0x08,0x05,0x08,0x05,0x08,0x05,0x05,0x05,0x0A"},
    {nullptr, u" SP+RB+RCASIN+RCASOUT+POS_D+CB", u"0x9E,0xA9"},
    {u";Modules for Discrete Output Block", u"DO_SP_D", u"0xA1"},
    {nullptr, u"DO_SP_D+RB_D", u"0xC1,0x81,0x81,0x83"},
    {nullptr, u"DO_SP_D+CB_D", u"0xC1,0x81,0x82,0x92"},
    {nullptr, u"DO_SP_D+RB_D+CB_D", u"0xC1,0x81,0x84,0x93"},
    {nullptr, u"DO_RIN_D+ROUT_D", u"0xC1,0x81,0x81,0x8C"},
    {nullptr, u"DO_RIN_D+ROUT_D+CB_D", u"0xC1,0x81,0x84,0x9C"},
    {nullptr, u"DO_SP_D+RB_D+RIN_D+ROUT_D+CB_D", u"0xC1,0x83,0x86,0x9F"},
    {u";Modules for Discrete Input Block", u"DI_OUT_D", u"0x91"},
};

std::u16string BuildGsd() {
  std::u16string gsd = u"\n#Profibus_DP\n";
  for (const GsdAssignment& a : kGsdAssignments) {
    gsd += std::u16string(a.keyword) + u" = " + a.value;
    // Only a null pointer leaves the semicolon out; the Ident_Number row gives "Ident_Number =
    // 0x0C7A ;0x9760".
    if (a.comment) gsd += std::u16string(u" ;") + a.comment;
    gsd += u"\n";
  }
  gsd += std::u16string(kUserPrmComment) + u"\n";
  int number = 0;
  for (const GsdModule& m : kGsdModules) {
    // A module inside a group gets a bare semicolon line where the group's first one has the
    // heading.
    gsd += m.groupHeader ? std::u16string(m.groupHeader) + u"\n" : u";\n";
    gsd += u"Module = \"" + std::u16string(m.name) + u"\" " + m.identifier + u"\n";
    gsd += com::FormatDecimal(++number) + u"\nEndModule\n";
  }
  return gsd;
}

}  // namespace

const std::u16string& GsdText() {
  static const std::u16string text = BuildGsd();
  return text;
}

const std::u16string& InformationTemplate() {
  // 3194 is the decimal form of Ident_Number 0x0C7A in the table above (12 * 256 + 122), so the
  // two must change together.
  static const std::u16string text = BuildInformationTemplate({u"KRN40", u"78", u"3194", GsdText()});
  return text;
}

}  // namespace krn40
