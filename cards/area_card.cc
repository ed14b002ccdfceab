// PLACEHOLDER: replaced when this card's relocator lands.
#include "relocation/zel_object.h"

int CZelObject::Process_AREACardInfo() { return 1; }
