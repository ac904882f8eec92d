/*
 * Carries out the printer actions that need no window: the read-basic-info step, the configuration
 * print and a plain write to the current port. PrintConfigInfo gets a plan from FunctionDispatch,
 * built from the current model, its command language, whether the companion library printed the
 * page itself and the protocol-type feature. It then does nothing, runs the key-protocol
 * self-test, sends a command through CmdDo, or passes the plan's bytes to WriteToCurrentPort.
 * Every port open goes through openCurrentPort, and every outcome comes back as an ActionResult
 * instead of a box.
 */
#include "app/PrinterActions.h"

#include "app/PrinterSelection.h"
#include "app/TOrvaVar.h"
#include "base/AppContext.h"
#include "base/CompanionLibraries.h"
#include "device/CommandHelpers.h"
#include "device/OpenFailure.h"
#include "device/SdkResult.h"
#include "device/SharedConnection.h"
#include "device/TDevNewPrt.h"
#include "diag/Prompts.h"
#include "main/FunctionDispatch.h"

#include <exception>

namespace {
// A failure result carries no sent bytes.
ActionResult failure(const Status& status, bool silent = false) {
    return {status, silent, {}};
}
ActionResult failure(const QString& text, bool silent = false) {
    return failure(Status::failureText(text), silent);
}

// Opens CurrentPort on the shared connection; the open failure ("Lang_Word_cannotFindUSBPrinter" for USB).
Status openCurrentPort(SharedConnection& shared, const TDevNewPrt& link) {
    const int rc = shared.LibOpen(shared.Port);
    // The open result is kept on the shared connection, so later code can read it.
    shared.LastResult = rc;
    if (rc == 0) return Status::success();
    // For ToolResult::NoPrinter the library's last error is not passed, so that failure carries no
    // reason text.
    return OpenFailureOnPort(rc, link.PortTypeNo,
                             rc == ToolResult::NoPrinter ? QString() : shared.LibLastError());
}
} // namespace

void ReadPrtBasicInfo(TDevNewPrt& link) {
    AppContext& a = app();
    // In debug mode, answering Cancel skips the whole step, including the feature check.
    if (a.g.debugMode && !a.prompts->askOkCancel(LangText(QStringLiteral("_MSG_Title_Warn")),
                                                 QStringLiteral("Test - ToDoReadPrtBasicInfo ?")))
        return;
    if (!a.orva->FeatureTest(QStringLiteral("FTNNo_ReadPrtBasicInfo_0"))) return;
    try {
        if (!link.Open(false)) return;
        if (a.orva->FeatureTest(QStringLiteral("FTNNo_ProtocolTypeGet_0")) && link.Driver) {
            std::uint8_t type = 0;
            // ProtocolType changes only when GetKey1 returns exactly 1 and the value is 0 or 1;
            // any other result keeps the driver's value.
            if (link.GetKey1(std::uint8_t(a.g.area), link.Driver->KeyProtocolType, &type) == 1 && type <= 1)
                link.Driver->ProtocolType = type;
        }
        link.Close();
    } catch (const std::exception&) {
        // The link is closed on an exception as well, and the exception goes no further.
        link.Close(); // silent, as every failure of this step
    }
}

ActionResult PrintConfigInfo(TDevNewPrt& link, SharedConnection& shared) {
    AppContext& a = app();
    const CurrentPrinter& cur = a.g.current;
    // With no companion library, tookOver is false and the plan comes from the model alone.
    const bool tookOver = a.companion && a.companion->printConfigInfo();
    const auto plan = FunctionDispatch::planConfigPrint(
        cur.model, cur.language, tookOver, a.orva->FeatureTest(QStringLiteral("FTNNo_ProtocolTypeGet_0")));
    using Plan = FunctionDispatch::ConfigPrintPlan;
    QString error;
    switch (plan.kind) {
    case Plan::Nothing:
        return {};
    case Plan::KeyProtocolSelfTest: {
        bool openFailed = false;
        if (KeyProtocolSelfTest(link, &error, &openFailed)) return {};
        // Only an open failure is shown by the main window; a failed read or write in the
        // self-test is silent.
        return failure(error, !openFailed);
    }
    case Plan::ConfigPageCommand:
        // The port is opened only to check that the printer answers, and is closed again before
        // CmdDo.
        if (const Status opened = openCurrentPort(shared, link); !opened) return failure(opened);
        shared.LibClose();
        // CmdDo opens, sends and releases by itself.
        if (CmdDo(QStringLiteral("\"configguration_page\"")) != 0)
            return failure(Status::failure(QStringLiteral("_Err_WriteData")), true);
        return {};
    case Plan::WriteBytes:
        break;
    }
    // Only Plan::WriteBytes reaches this line, with the bytes the plan chose.
    return WriteToCurrentPort(plan.bytes, link, shared);
}

ActionResult WriteToCurrentPort(const QByteArray& bytes, const TDevNewPrt& link, SharedConnection& shared) {
    if (const Status opened = openCurrentPort(shared, link); !opened) return failure(opened);
    // With empty bytes nothing is written: the port is still opened and closed, and success is
    // returned with an empty `sent`.
    const int rc =
        bytes.isEmpty()
            ? 0
            : shared.LibWrite(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    const QString reason = rc != 0 ? shared.LibLastError() : QString();
    shared.LibClose();
    if (rc != 0)
        return failure(Status::failureWithCode(QStringLiteral("_Err_WriteData"), rc).withDetail(reason));
    return {Status::success(), false, bytes};
}
