#include "interfaces/interfacetype.h"

#include "interfaces/kivointerface.h"
#include "interfaces/lptinterface.h"
#include "interfaces/seatinterface.h"
#include "interfaces/usbinterface.h"
#include "support/textcompare.h"

SeatInterface* InstallSeatInterface(const std::string& interfaceType) {
    bool lpt = EqualsNoCase(interfaceType, kInterfaceTypeLpt);
    bool kivo = EqualsNoCase(interfaceType, kInterfaceTypeKivo);
    bool corvane = EqualsNoCase(interfaceType, kInterfaceTypeCorvane);
    if (!lpt && !kivo && !corvane) return nullptr;
    StopSeatInterface();
    if (lpt) {
        gSeatInterface = new LptInterface();
    } else if (kivo) {
        gSeatInterface = new KivoInterface();
    } else {
        gSeatInterface = new USBInterface();
    }
    return gSeatInterface;
}
