#pragma once
#include <QString>

class TOemClass;

// The SDK model name of `model`:
//  1. map mode 0 or 2: "PrinterMap.ini" [Map]; a non-empty value is the result;
//  2. map mode 1 or 2, nothing found yet: the edition's pairs (exact name), else the model name itself;
//     then, when no pair matched, the built-in aliases (three names to one SDK model), else unchanged;
//  3. the result through the companion library's "Cmds_TransformPrtMapModel" (unchanged without it);
//  4. an empty result becomes `defaultModel` when the tool type from Option.ini (empty: the build's
//     default) is "Mobile" or "Label".
// GUI thread (uses app()).
QString MapPrinterModel(const QString& model, const QString& defaultModel, const TOemClass& edition);

// The built-in aliases: true and the SDK model name for one of the three alias names.
bool BuiltInAlias(const QString& model, QString* sdkModel);

// "ToolType" of Option.ini, an empty value giving the build's tool type ("Mobile" for build type 1,
// "Label" for 2).
QString ToolTypeWithBuildDefault();
