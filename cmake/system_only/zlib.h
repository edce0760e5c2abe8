// Seen first on the include path of the system's own code (src/shell down to
// src/pc): that code reaches the machine only through pc:: and the C/C++
// standard library, so a host, SDL or OS header there is a layering fault.
#error "the demo's code reaches the machine only through pc:: and the C/C++ standard library"
