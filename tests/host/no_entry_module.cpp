// A module without the plug-in entry, for the runtime's load error.
extern "C" __attribute__((visibility("default"))) int NotAPluginEntry() { return 0; }
