// PLACEHOLDER: replaced when this card's relocator lands.
#include "relocation/zel_object.h"

int CZelObject::Process_TCardInfo() { return 1; }
