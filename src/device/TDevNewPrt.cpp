#include "device/TDevNewPrt.h"

#include "app/AppContext.h"
#include "device/PendingInput.h"
#include "device/SdkResult.h"
#include "diag/Prompts.h"

QString OpenFailureText(int result) { return LangText(QStringLiteral("_Err_OpenPort")) + ":" + QString::number(result); }

void ShowErrorBox(const QString& text) {
    app().prompts->message(LangText(QStringLiteral("_MSG_Title_Error")), text, Prompts::Icon::Error);
}

void TDevNewPrt::CreateDriver(int commandLanguage) {
    Driver.reset();
    if (commandLanguage == 0) Driver = std::make_unique<TDevBaseEscPrt>(sdks_.esc);
    else if (commandLanguage == 3) Driver = std::make_unique<TDevBaseCpclPrt>(sdks_.cpcl);
    else Driver = std::make_unique<TDevBaseTsplTscPrt>(sdks_.tspl);
}

bool TDevNewPrt::Open(bool showError, QString* failureText) {
    if (IsOpen) return true;
    if (Driver && handleSource_) Driver->SetHandle(handleSource_());
    LastOpenResult = Driver ? Driver->OpenPort(PortDescriptor) : ToolResult::NoPrinter;
    if (LastOpenResult == 0) {
        IsOpen = -1;
        return true;
    }
    const QString text = OpenFailureText(LastOpenResult);
    if (failureText) *failureText = text;
    if (showError) ShowErrorBox(text);
    return false;
}

void TDevNewPrt::Close() {
    if (!IsOpen) return;
    if (Driver) Driver->ClosePort();
    IsOpen = 0;
}

void TDevNewPrt::DrainInput() {
    if (!Driver) return;
    DrainPendingInput([this](unsigned char* buffer, int capacity, int* count) {
        return Driver->ReadBytesNow(buffer, capacity, count);
    });
}

int TDevNewPrt::PortTypeOf(const QString& portKind) {
    if (portKind == QLatin1String("USB")) return 1;
    if (portKind == QLatin1String("COM")) return 2;
    if (portKind == QLatin1String("LPT")) return 3;
    if (portKind == QLatin1String("NET")) return 4;
    return 0;
}
