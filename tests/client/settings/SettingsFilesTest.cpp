// The protocol and build settings files: named by their environment variable, else found in the
// resource tree wherever it was copied, never at a path compiled into the client.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "client/settings/CBuildSettings.h"
#include "client/settings/CProtocolSettings.h"
#include "engine/network/NetworkTestSupport.h"
#include "base/FileUtils.h"

namespace {

// Checks where the default paths of the protocol and build settings come from. Both tests walk one
// table of variable, resource name and path function, so a further settings file needs just a new
// row. ScopedVariable changes the environment for one block, and the resource root is swapped for
// an empty folder to show that no other place is tried.
struct SettingsFile {
    const char* variable;
    const char* resourceName;
    std::string (*defaultPath)();
};

const SettingsFile kSettingsFiles[] = {
    {"PLAZA_PROTOCOL_FILE", CProtocolSettings::kResourceName, &CProtocolSettings::DefaultPath},
    {"PLAZA_BUILD_SETTINGS", CBuildSettings::kResourceName, &CBuildSettings::DefaultPath},
};

// Sets or clears a variable for one scope and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : m_name(name) {
        const char* old = getenv(name);
        // Remembered apart from the text, since a variable set to an empty value must come back as
        // empty and not as unset.
        m_had = old != nullptr;
        // Copied because the pointer from getenv may no longer be valid after setenv or unsetenv.
        if (old) m_old = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedVariable() {
        if (m_had) setenv(m_name, m_old.c_str(), 1);
        else unsetenv(m_name);
    }

private:
    // Just the pointer is kept, so the name must outlive this object; the table's string literals
    // do.
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

TEST(SettingsFiles, theVariableNamesTheFileElseTheResourceTreeHasIt) {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    ASSERT_NE(files, nullptr);
    for (const SettingsFile& f : kSettingsFiles) {
        SCOPED_TRACE(f.variable);
        {
            ScopedVariable named(f.variable, "/elsewhere/settings.json");
            EXPECT_EQ(f.defaultPath(), "/elsewhere/settings.json");
        }
        // An empty variable counts as unset. The cast gives both list elements one type, without
        // which the loop would not compile.
        for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
            ScopedVariable cleared(f.variable, unset);
            const std::string path = f.defaultPath();
            EXPECT_EQ(path, files->getDefaultResourceRootPath() + f.resourceName);
            EXPECT_TRUE(std::ifstream(path).good()) << path;
        }
    }
}

TEST(SettingsFiles, aResourceTreeWithoutTheFileGivesNoPath) {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    const std::string savedRoot = files->getDefaultResourceRootPath();
    const std::string empty = ge::test::makeScratchFolder("settings-files");
    // Checked before the root is changed, so stopping here leaves the shared root as it was.
    ASSERT_FALSE(empty.empty());
    files->setDefaultResourceRootPath(empty);
    for (const SettingsFile& f : kSettingsFiles) {
        ScopedVariable cleared(f.variable, nullptr);
        EXPECT_EQ(f.defaultPath(), "") << f.variable;
    }
    files->setDefaultResourceRootPath(savedRoot);
    ge::test::removeTree(empty);
}

} // namespace
