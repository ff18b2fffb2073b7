// The registry store file as found in the user's folder: keys and values
// read, written and removed.
#include "fuzz/support.h"
#include "platform/registry/store.h"

ZD_FUZZ_TARGET(registry) {
    using namespace plat::registry;
    static const std::string file = zdfuzz::path("registre.json");
    zdfuzz::writeFile(file, zdfuzz::bytes(data, size));
    Store st(file);
    for (Root root : {Root::CurrentUser, Root::LocalMachine, Root::ClassesRoot, Root::Users}) {
        std::vector<std::string> keys;
        st.subkeys(root, "", keys);
        st.subkeys(root, "Software\\Zelbor", keys);
        for (size_t i = 0; i < keys.size() && i < 16; ++i) {
            std::vector<std::string> names;
            st.valueNames(root, keys[i], names);
            for (size_t n = 0; n < names.size() && n < 16; ++n) {
                Value v;
                st.getValue(root, keys[i], names[n], v);
            }
        }
    }
    Value v;
    st.getValue(Root::CurrentUser, "Software\\Zelbor\\dorsemi", "repprofile", v);
    (void)regRead("HKEY_CURRENT_USER\\Software\\Zelbor\\dorsemi\\repprofile", st);
    (void)regRead("HKEY_CURRENT_USER\\Software\\Zelbor\\", st);
    st.createKey(Root::CurrentUser, "Software\\Zelbor\\fuzz\\a");
    st.setValue(Root::CurrentUser, "Software\\Zelbor\\fuzz\\a", "x", Value{Type::Dword, "", 7});
    st.setValue(Root::CurrentUser, "Software\\Zelbor\\fuzz\\a", "",
                Value{Type::ExpandString, "%HOME%\\x", 0});
    st.deleteValue(Root::CurrentUser, "Software\\Zelbor\\fuzz\\a", "x");
    st.deleteKey(Root::CurrentUser, "Software\\Zelbor");
}
