// Listing a folder under ROOT: from the loaded pack slots.
#include <string>
#include <vector>

#include "system/files/engine_files.h"
#include "system/files/files_test_support.h"
#include "testing/pak_writer.h"

namespace vantor::files_test {
namespace {

using RootFolderListing = EngineFilesTest;

TEST_F(RootFolderListing, NamesUnderTheFolderFromEveryLoadedSlot) {
    // The entry already in the list shows that listing appends and leaves the caller's contents
    // alone.
    std::vector<std::string> list{"kept"};
    listRootFolder("/Saves/ui/gen/", list);  // no pack loaded: nothing added
    EXPECT_EQ(list, std::vector<std::string>{"kept"});

    // One name lies in a sibling folder and one has another prefix and extension, so the folder
    // alone decides what is listed.
    writeHost("PACK00.pak",
              z64test::pakFile({{"\\Saves\\ui\\gen\\uis_a.xml", bytesOf("a"), z64test::pakKey(1)},
                                {"\\Saves\\ui\\other\\uis_b.xml", bytesOf("b"), z64test::pakKey(2)},
                                {"\\Saves\\ui\\gen\\c.txt", bytesOf("c"), z64test::pakKey(3)}},
                               true));
    writeHost("PACK02.pak",
              z64test::pakFile({{"\\Saves\\ui\\gen\\uis_d.xml", bytesOf("d"), z64test::pakKey(4)}},
                               false));
    // A loose file in the same folder on disk, which the expected list below leaves out.
    writeHost("Saves/ui/gen/uis_disk.xml", bytesOf("disk"));
    ASSERT_TRUE(loadPackFile(0, "ROOT:PACK00.pak"));
    // Slot 1 stays empty, so the listing has to pass over a gap between loaded slots.
    ASSERT_TRUE(loadPackFile(2, "ROOT:PACK02.pak"));

    list.clear();
    listRootFolder("/Saves/ui/gen/", list);
    // Names come in slot order and, within a pack, in the order they were written here.
    EXPECT_EQ(list,
              (std::vector<std::string>{"\\Saves\\ui\\gen\\uis_a.xml", "\\Saves\\ui\\gen\\c.txt",
                                        "\\Saves\\ui\\gen\\uis_d.xml"}));
    // Either slash; the names read back through ROOT:.
    list.clear();
    // No leading or trailing slash this time, yet the name comes back in its full packed form.
    listRootFolder("Saves\\ui\\other", list);
    ASSERT_EQ(list, std::vector<std::string>{"\\Saves\\ui\\other\\uis_b.xml"});
    EXPECT_EQ(findPackedFileSize(("ROOT:" + list[0]).c_str()), 1u);

    list.clear();
    listRootFolder("/Saves/ui/absent/", list);
    listRootFolder(nullptr, list);
    EXPECT_TRUE(list.empty());

    unloadPackFiles();
    listRootFolder("/Saves/ui/gen/", list);
    EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace vantor::files_test
