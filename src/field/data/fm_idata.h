// The base of every field data table: built in code at start-up, released and deleted at
// shut-down by the field data manager. Each table is also the singleton of its class.
#pragma once

class FMIData {
public:
    FMIData() = default;
    virtual ~FMIData() = default;
    FMIData(const FMIData&) = delete;
    FMIData& operator=(const FMIData&) = delete;

    // Builds the table's rows.
    virtual void load() = 0;
    // Called on every table before any table is deleted.
    virtual void release() {}
    virtual void update() {}
};
