// Test fixture of the item data store: a "ROOT:" folder for coded item tables, and no store
// before or after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/items/item_data.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"

namespace item_data_test {

constexpr const char* kItemFile = "Saves/item/itemData.xml";
constexpr const char* kEffectFile = "Saves/item/item_effect.xml";

class ItemStoreTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        vantor::ItemData::destroy();
        z64test::RootFolderTest::SetUp();
    }
    void TearDown() override {
        vantor::ItemData::destroy();
        z64test::RootFolderTest::TearDown();
    }

    void writeTable(const char* file, const std::vector<z64test::XmlRow>& rows,
                    const std::string& root = "Table", const std::string& row = "Row") {
        z64test::writeCodedFile(folder, file, z64test::xmlTableText(rows, root, row));
    }
    // count rows whose only cell is (name, prefix + index).
    static std::vector<z64test::XmlRow> namedRows(const char* name, const std::string& prefix,
                                                  int count) {
        std::vector<z64test::XmlRow> rows;
        rows.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) rows.push_back({{name, prefix + std::to_string(i)}});
        return rows;
    }
};

}  // namespace item_data_test
