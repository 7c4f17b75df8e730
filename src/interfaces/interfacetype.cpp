/*
 * Turns a type name into a running seat interface and keeps gSeatInterface pointing at it. Names
 * first pass through CanonicalInterfaceType, so the later steps can compare them exactly.
 */
#include "interfaces/interfacetype.h"

#include "interfaces/kivointerface.h"
#include "interfaces/lptinterface.h"
#include "interfaces/seatinterface.h"
#include "interfaces/usbinterface.h"
#include "support/textcompare.h"

namespace {

SeatInterfaceMaker gMaker = nullptr;

SeatInterface* MakeSeatInterface(const std::string& type) {
    if (gMaker != nullptr) return gMaker(type);
    if (type == kInterfaceTypeLpt) return new LptInterface();
    if (type == kInterfaceTypeKivo) return new KivoInterface();
    // Callers pass a canonical name, so what is left here is kInterfaceTypeCorvane.
    return new USBInterface();
}

}  // namespace

std::string CanonicalInterfaceType(const std::string& interfaceType) {
    for (const char* type : {kInterfaceTypeLpt, kInterfaceTypeKivo, kInterfaceTypeCorvane}) {
        if (EqualsNoCase(interfaceType, type)) return type;
    }
    return std::string();
}

SeatInterface* InstallSeatInterface(const std::string& interfaceType) {
    std::string type = CanonicalInterfaceType(interfaceType);
    // Tested before the stop, so an unknown name leaves the current interface running.
    if (type.empty()) return nullptr;
    StopSeatInterface();
    gSeatInterface = MakeSeatInterface(type);
    return gSeatInterface;
}

SeatInterface* SwitchSeatInterface(const std::string& interfaceType) {
    std::string type = CanonicalInterfaceType(interfaceType);
    if (type.empty()) return nullptr;
    // An exact comparison is enough because type already has the spelling that GetInterfaceType is
    // expected to return.
    if (gSeatInterface != nullptr && gSeatInterface->GetInterfaceType() == type) {
        return gSeatInterface;
    }
    return InstallSeatInterface(type);
}

void SetSeatInterfaceMaker(SeatInterfaceMaker maker) { gMaker = maker; }
