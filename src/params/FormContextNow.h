#pragma once
#include "params/ParamTable.h"

// The form context of the selected printer: its model, the tool's Area, the model's capabilities, the
// companion permissions and the language texts ("Lang_" texts from the key table). GUI thread.
FormContext formContextNow();
