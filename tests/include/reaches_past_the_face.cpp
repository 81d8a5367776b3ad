// A binding's file that includes a header behind the public face: in a binding's folder it must not compile.
#include "align/scene.h"
