/*
 * Holds the device's GSD text as one constant and builds the information template around it.
 * InformationTemplate takes the text through GsdText, so the plain text and the template cannot
 * differ. Each string is built on the first call and then handed out by reference.
 */
#include "devicedtm/khx70/device_description.h"

#include "devicedtm/family/description_documents.h"

namespace khx70 {
namespace {

// The file as the device's maker ships it, tabs and the module lines' literal "\n" included.
constexpr char16_t kGsd[] =
    u"\n#Profibus_DP\n"
    u"GSD_Revision\t\t\t= 1\n"
    u"Vendor_Name\t\t\t= \"Korlen\"\n"
    u"Model_Name\t\t\t= \"KHX70-FP\"\n"
    u"Revision\t\t\t= \"1.0\"\n"
    u"Ident_Number\t\t\t= 0x0C65; 0x9701\n"
    u"Protocol_Ident\t\t\t= 0\n"
    u"Station_Type\t\t\t= 0\n"
    u"Bitmap_Device\t\t\t= \"KHX70FP\"\n"
    u"FMS_supp\t\t\t= 0\n"
    u"Hardware_Release\t\t= \"1.00\"\n"
    u"Software_Release\t\t= \"1.00\"\n"
    u"31.25_supp\t\t\t= 1\n"
    u"45.45_supp\t\t\t= 1\n"
    u"93.75_supp\t\t\t= 1\n"
    u"187.5_supp\t\t\t= 1\n"
    u"MaxTsdr_31.25\t\t\t= 100\n"
    u"MaxTsdr_45.45\t\t\t= 250\n"
    u"MaxTsdr_93.75\t\t\t= 1000\n"
    u"MaxTsdr_187.5\t\t\t= 1000\n"
    u"Redundancy\t\t\t= 0\n"
    u"Repeater_Ctrl_Sig\t\t= 0\n"
    u"24V_Pins\t\t\t= 0\n"
    u"Freeze_Mode_supp\t\t= 0\n"
    u"Sync_Mode_supp\t\t\t= 0\n"
    u"Auto_Baud_supp\t\t\t= 0\n"
    u"Set_Slave_Add_supp\t\t= 1\n"
    u"Min_Slave_Intervall\t\t= 250\n"
    u"Modular_Station\t\t\t= 1\n"
    u"Max_Module\t\t\t= 2\n"
    u"Max_Input_Len\t\t\t= 10\n"
    u"Max_Output_Len\t\t\t= 0\n"
    u"Max_Data_Len\t\t\t= 10\n"
    u"Max_Diag_Data_Len\t\t= 20\n"
    u"Slave_Family\t\t\t= 12\n"
    u"User_Prm_Data_Len\t\t= 0\n"
    u";Ext_User_Prm_Data_Const(0)  \t\t= 0x00,0x00,0x00\n"
    u";Modules for Analog Input\n"
    u"Module  = \"Analog Input (short)\" \\n0x94\n"
    u"1\n"
    u"EndModule\n"
    u";\n"
    u"Module  = \"Analog Input (long)\" \\n0x42, 0x84, 0x08, 0x05\n"
    u"2\n"
    u"EndModule\n"
    u";\n"
    u";Empty module\n"
    u"Module  = \"EMPTY_MODULE\"\t\\n0x00\n"
    u"3\n"
    u"EndModule\n"
    u";\n"
    u"\t\n"
    u"\t";

}  // namespace

const std::u16string& GsdText() {
  // Built once, even when several threads make the first call together. The copy from the array
  // ends at the first null character, so the literal must not contain one in its middle.
  static const std::u16string text = kGsd;
  return text;
}

// Its initializer calls GsdText, so the GSD string is complete before the template is built and is
// destroyed after it. Callers get the same string each time, so changes for one instance belong in
// the document loaded from it.
const std::u16string& InformationTemplate() {
  // The template's DTM name is the GSD's model; the information hook replaces it.
  static const std::u16string text = BuildInformationTemplate({u"KHX70-FP", u"78", u"3173", GsdText()});
  return text;
}

}  // namespace khx70
