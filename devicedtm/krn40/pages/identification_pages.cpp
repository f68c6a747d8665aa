// Identification, serial-number and factory pages: the physical block in slot 1 from index 116,
// and the backup/restore parameter of slot 30.
#include "devicedtm/krn40/pages/read_pages.h"

namespace krn40::pages {

std::vector<ReadPage> IdentificationPages() {
  return {
      InReadOrder(1, "ReadIdentification", {},
                  {{1, 118, u"PHYTag"},
                   {1, 126, u"PHYManufacturer"},
                   {1, 127, u"PHYDeviceID"},
                   {1, 124, u"PHYFirmware"},
                   {1, 125, u"PHYHardware"},
                   {1, 128, u"PHYDevSerialNumber"},
                   {1, 140, u"PHYGSDIdentNumSelector"},
                   {1, 134, u"PHYWriteProtection"}}),
      SerialNumbersPage(),
      InReadOrder(28, "ReadFactorySettings", {},
                  {{30, 50, u"BackupRestore"}, {1, 140, u"GSDIdentNumber"}, {1, 135, u"FactoryReset"}}),
  };
}

}  // namespace krn40::pages
