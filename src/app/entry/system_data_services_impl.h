// The system data's doll-making services, answered from doll making's costume tables. The
// program's entry installs them for the run, before the system data's defaults are set. Game
// thread only.
#pragma once

#include <cstdint>

#include "save/image/system_data_services.h"

class SystemDataServicesImpl : public SystemDataServices {
public:
    bool costumeRecordField(std::int32_t index, std::int32_t& field) override;
    bool headAccessoryRecordField(std::int32_t index, std::int32_t& field) override;
    bool faceAccessoryRecordField(std::int32_t index, std::int32_t& field) override;
    bool charaCostumeRecord(std::int32_t index, CharaCostumeDefaults& record) override;
    std::int32_t costumeSlotOf(std::int32_t character) override;
};

// Installs the process's SystemDataServicesImpl; uninstall restores the neutral services.
void installSystemDataServices();
void uninstallSystemDataServices();
bool systemDataServicesInstalled();

// Installs the services for a scope.
class ScopedSystemDataServices {
public:
    ScopedSystemDataServices() { installSystemDataServices(); }
    ~ScopedSystemDataServices() { uninstallSystemDataServices(); }
    ScopedSystemDataServices(const ScopedSystemDataServices&) = delete;
    ScopedSystemDataServices& operator=(const ScopedSystemDataServices&) = delete;
};
