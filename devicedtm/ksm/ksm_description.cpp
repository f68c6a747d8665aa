/*
 * Writes the GSD of a KSM device from two constant tables and embeds it in the DTM information
 * template. GsdText first turns each keyword row into a line, putting in the quoted model or
 * bitmap name where the row asks for it, then appends the numbered module blocks.
 * InformationTemplate passes the finished text on with the model name. Spacing and row order are
 * part of the output, so an edit to a table shows directly in the document.
 */
#include "devicedtm/ksm/ksm_description.h"

#include "com/text.h"
#include "devicedtm/family/description_documents.h"

namespace ksm {
namespace {

// The two values that name the device; every other value is the same for both devices.
enum class Named { No, Model, Bitmap };

// A row with a null value must have its named field set, because a string can't be built from a
// null pointer. Values bring their own quotes where they need them; only the model and bitmap
// names are quoted by GsdText.
struct GsdLine {
  const char16_t* key;
  const char16_t* separator;  // what stands between the key and "= "
  const char16_t* value;      // the value as it stands, unless the line names the device
  Named named = Named::No;
};

// Some values depend on each other: Max_Data_Len 12 is the sum of Max_Input_Len 10 and
// Max_Output_Len 2.
constexpr GsdLine kGsdLines[] = {
    {u"GSD_Revision", u"\t\t    \t", u"1"},
    {u"Vendor_Name", u"\t\t\t    \t", u"\"Korlen\""},
    {u"Model_Name", u"\t\t\t\t\t\t", nullptr, Named::Model},
    {u"Revision", u"\t\t\t\t\t\t\t", u"\"1.0\""},
    {u"Ident_Number", u"\t\t\t\t\t", u"0x0C63; 0x9740"},  // the device's own, then the PA profile's
    {u"Protocol_Ident", u"\t\t\t\t", u"0"},
    {u"Station_Type", u"\t\t\t\t\t", u"0"},
    {u"Bitmap_Device", u" \t\t\t\t", nullptr, Named::Bitmap},
    {u"FMS_supp", u"\t\t\t\t\t\t\t", u"0"},
    {u"Hardware_Release", u"\t\t\t", u"\"1.00\""},
    {u"Software_Release", u"\t\t\t", u"\"1.00\""},
    {u"31.25_supp", u"\t\t\t\t\t\t", u"1"},
    {u"45.45_supp", u"\t\t\t\t\t\t", u"1"},
    {u"93.75_supp", u"\t\t\t\t\t\t", u"1"},
    {u"187.5_supp", u"\t\t\t\t\t\t", u"1"},
    {u"MaxTsdr_31.25", u"\t\t\t\t\t", u"100"},
    {u"MaxTsdr_45.45", u"\t\t\t\t\t", u"250"},
    {u"MaxTsdr_93.75", u"\t\t\t\t\t", u"1000"},
    {u"MaxTsdr_187.5", u"\t\t\t\t\t", u"1000"},
    {u"Redundancy", u"\t\t\t\t\t\t", u"0"},
    {u"Repeater_Ctrl_Sig", u"\t\t\t", u"0"},
    {u"24V_Pins", u"\t\t\t\t\t\t\t", u"0"},
    {u"Freeze_Mode_supp", u"\t\t\t", u"0"},
    {u"Sync_Mode_supp", u"\t\t\t\t", u"0"},
    {u"Auto_Baud_supp", u"\t\t\t\t", u"0"},
    {u"Set_Slave_Add_supp", u"\t\t", u"1"},
    {u"Min_Slave_Intervall", u"\t\t", u"250"},
    {u"Modular_Station", u"\t\t\t\t", u"1"},
    {u"Max_Module", u"\t\t\t\t\t\t", u"2"},
    {u"Max_Input_Len", u"\t\t\t\t\t", u"10"},
    {u"Max_Output_Len", u"\t\t\t\t", u"2"},
    {u"Max_Data_Len", u"\t\t\t\t\t", u"12"},
    {u"Max_Diag_Data_Len", u"\t\t\t", u"20"},
    {u"Slave_Family", u"\t\t\t\t\t", u"12"},
    {u"User_Prm_Data_Len", u"\t\t\t", u"0"},
};

// The module number isn't stored here but comes from the row's position. Trailing spaces in a name
// land inside the quotes and so belong to the module name.
struct GsdModule {
  const char16_t* groupComment;  // the comment opening a group, or null inside a group
  const char16_t* spaces;        // between "Module" and "= "
  const char16_t* name;
  const char16_t* beforeBytes;  // what follows the quoted name up to the configuration bytes
  const char16_t* bytes;
};

constexpr GsdModule kGsdModules[] = {
    {u";Modules for Analog Input", u"    ", u"Analog Input (short)   ", u"\t\\n", u"0x94"},
    {nullptr, u"    ", u"Analog Input (long)    ", u" \\n", u"0x42,0x84,0x08,0x05"},
    {u";Module for Totalizer ", u"   ", u"Total ", u"  \\n", u"0x41,0x84,0x85"},
    {nullptr, u"   ", u"Total_Settot ", u" \\n", u"0xC1,0x80,0x84,0x85"},
    {nullptr, u"   ", u"Total_Settot_Modetot ", u"   \n", u"0xC1,0x81,0x84,0x85"},
    {u";Empty module", u"    ", u"EMPTY_MODULE", u"\t \\n", u"0x00"},
};

std::u16string Quoted(const std::u16string& text) {
  return u"\"" + text + u"\"";
}

}  // namespace

std::u16string GsdText(std::u16string_view model, std::u16string_view bitmap) {
  std::u16string gsd = u"\n#Profibus_DP\n";
  for (const GsdLine& line : kGsdLines) {
    // Only the chosen branch is evaluated, which keeps the null value of a named row from being
    // read.
    const std::u16string value = line.named == Named::Model    ? Quoted(std::u16string(model))
                                 : line.named == Named::Bitmap ? Quoted(std::u16string(bitmap))
                                                               : std::u16string(line.value);
    gsd += std::u16string(line.key) + line.separator + u"= " + value + u"\n";
  }
  // The leading semicolon makes this a GSD comment, in keeping with the User_Prm_Data_Len of 0
  // above.
  gsd += u";Ext_User_Prm_Data_Const(0)\t= 0x00,0x00,0x00\n";
  int number = 0;
  for (const GsdModule& module : kGsdModules) {
    if (module.groupComment) gsd += std::u16string(module.groupComment) + u"\n";
    gsd += u"Module" + std::u16string(module.spaces) + u"= " + Quoted(module.name) + module.beforeBytes +
           module.bytes + u"\n";
    // Numbering starts at 1, so EMPTY_MODULE, the sixth row, gets 6; a row inserted before it
    // would shift that number.
    gsd += com::FormatDecimal(++number) + u"\nEndModule\n;\n";
  }
  return gsd + u"\t\n\t";
}

std::u16string InformationTemplate(std::u16string_view model, std::u16string_view bitmap) {
  // 3171 is 0x0C63 in decimal, the device's own Ident_Number in the GSD table, so the two have to
  // agree.
  return BuildInformationTemplate({model, u"78", u"3171", GsdText(model, bitmap)});
}

}  // namespace ksm
