/*
 * Checks TDevNewPrt against three mock libraries, one for each command language, by seeing which
 * mock receives each call. CreateDriver picks the library and the LanguageId. SetHandle gives the
 * driver a fake handle, and only then do open, close and read calls reach a library; without a
 * handle, an open stops at -6 before any library call. Expectations are verified and cleared after
 * each table row, so one row's calls cannot satisfy the next.
 */
#include "DeviceTestSupport.h"
#include "device/PortTimeouts.h"
#include "device/SdkResult.h"
#include "device/TDevNewPrt.h"

#include <gtest/gtest.h>

using ::testing::_;
using ::testing::DoAll;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SetArgPointee;

namespace {
class LinkTest : public ::testing::Test {
protected:
    SimApp env;
    // tspl uses MockSdk's default constructor. NiceMock keeps calls without an expectation quiet,
    // so each test checks only the calls it names.
    NiceMock<MockSdk> esc{PrinterSdk::Family::Esc}, tspl, cpcl{PrinterSdk::Family::Cpcl};
    TDevNewPrt link{SdkSet{&esc, &tspl, &cpcl}};
};

TEST_F(LinkTest, CreateDriverPicksTheClassByCommandLanguage) {
    const struct {
        int language;
        int languageId;
        PrinterSdk* sdk;
    } cases[] = {{0, 0, &esc}, {1, 1, &tspl}, {3, 3, &cpcl}, {4, 1, &tspl}, {2, 1, &tspl}, {-7, 1, &tspl}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        link.CreateDriver(c.language);
        ASSERT_TRUE(link.Driver);
        EXPECT_EQ(link.Driver->LanguageId, c.languageId);
        link.Driver->SetHandle(fakeHandle(8));
        // The expectation is set only on this row's mock, so closing through the driver proves
        // which library the driver holds.
        EXPECT_CALL(*static_cast<MockSdk*>(c.sdk), PortClose(fakeHandle(8))).WillOnce(Return(0));
        link.Driver->ClosePort();
        ::testing::Mock::VerifyAndClearExpectations(c.sdk);
    }
}

TEST_F(LinkTest, PortTypeOfIsExactAndCaseSensitive) {
    const struct {
        const char* kind;
        int type;
    } cases[] = {{"USB", 1}, {"COM", 2}, {"LPT", 3}, {"NET", 4}, {"usb", 0}, {"", 0}, {"NET ", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TDevNewPrt::PortTypeOf(c.kind), c.type) << c.kind;
}

TEST_F(LinkTest, OpenWithoutHandleIsMinusSixWithoutCallingTheLibrary) {
    link.CreateDriver(0);
    EXPECT_CALL(esc, PortOpen(_, _)).Times(0);
    QString text;
    // Open(false, ...) fills the text but shows no box; OpenOrReport below shows the same text as
    // an error box.
    EXPECT_FALSE(link.Open(false, &text));
    EXPECT_EQ(link.LastOpenResult, -6);
    EXPECT_EQ(text, "Open failed:-6");
    EXPECT_TRUE(env.prompts.boxes.empty());
    EXPECT_FALSE(link.OpenOrReport());
    ASSERT_EQ(env.prompts.boxes.size(), 1u);
    EXPECT_EQ(env.prompts.boxes[0].title, "Error");
    EXPECT_EQ(env.prompts.boxes[0].text, "Open failed:-6");
    EXPECT_EQ(env.prompts.boxes[0].icon, Prompts::Icon::Error);
}

TEST_F(LinkTest, OpenWhileOpenDoesNotReopenAndCloseClearsOnce) {
    link.CreateDriver(1);
    link.Driver->SetHandle(fakeHandle(8));
    link.PortDescriptor = "NET,10.0.0.2";
    EXPECT_CALL(tspl, PortOpen(fakeHandle(8), QString("NET,10.0.0.2"))).WillOnce(Return(0));
    EXPECT_TRUE(link.OpenOrReport());
    EXPECT_TRUE(link.IsOpen);
    // A second OpenOrReport while open succeeds without another PortOpen; the WillOnce above would
    // fail on a second call.
    EXPECT_TRUE(link.OpenOrReport());
    EXPECT_CALL(tspl, PortClose(fakeHandle(8))).Times(1);
    link.Close();
    // The second Close finds the port closed and makes no library call, so PortClose is seen once.
    link.Close();
    EXPECT_EQ(link.IsOpen, 0);
}

TEST_F(LinkTest, AlreadyOpenIsRetriedOnceByTsplOnly) {
    const struct {
        int language;
        MockSdk* sdk;
        int expected;
    } cases[] = {{1, &tspl, 0}, {4, &tspl, 0}, {0, &esc, 5}, {3, &cpcl, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        link.CreateDriver(c.language);
        link.Driver->SetHandle(fakeHandle(8));
        if (c.expected == 0) {
            ::testing::InSequence seq;
            EXPECT_CALL(*c.sdk, PortOpen(_, _)).WillOnce(Return(5));
            EXPECT_CALL(*c.sdk, PortClose(_)).WillOnce(Return(0));
            EXPECT_CALL(*c.sdk, PortOpen(_, _)).WillOnce(Return(0));
        } else {
            EXPECT_CALL(*c.sdk, PortOpen(_, _)).WillOnce(Return(5));
            EXPECT_CALL(*c.sdk, PortClose(_)).Times(0);
        }
        EXPECT_EQ(link.Driver->OpenPort("USB"), c.expected);
        ::testing::Mock::VerifyAndClearExpectations(c.sdk);
    }
}

TEST_F(LinkTest, DrainInputReadsLargePiecesUntilNothingComes) {
    link.CreateDriver(1);
    link.Driver->SetHandle(fakeHandle(8));
    {
        // Nothing pending: exactly one read.
        EXPECT_CALL(tspl, ReadData(_, _, kDrainPieceBytes, _))
            .WillOnce(DoAll(SetArgPointee<3>(0), Return(0)));
        // With nothing pending, a single read of one piece ends the drain.
        link.DrainInput();
        ::testing::Mock::VerifyAndClearExpectations(&tspl);
    }
    {
        ::testing::InSequence seq;
        EXPECT_CALL(tspl, ReadData(_, _, kDrainPieceBytes, _))
            .Times(3)
            .WillRepeatedly(DoAll(SetArgPointee<3>(7), Return(0)));
        // A failing read stops the drain even though it also reports a byte.
        EXPECT_CALL(tspl, ReadData(_, _, kDrainPieceBytes, _))
            .WillOnce(DoAll(SetArgPointee<3>(1), Return(SdkResult::Disconnected)));
        link.DrainInput();
        ::testing::Mock::VerifyAndClearExpectations(&tspl);
    }
    // A printer that never stops sending cannot hang the tool.
    EXPECT_CALL(tspl, ReadData(_, _, kDrainPieceBytes, _))
        .Times(kDrainLimitBytes / kDrainPieceBytes)
        .WillRepeatedly(DoAll(SetArgPointee<3>(kDrainPieceBytes), Return(0)));
    // Every read here returns a full piece, so only the byte limit ends the loop, after
    // kDrainLimitBytes / kDrainPieceBytes reads.
    link.DrainInput();
}

TEST_F(LinkTest, ReadUntilIdlePassesTheSdkArguments) {
    link.CreateDriver(3);
    link.Driver->SetHandle(fakeHandle(8));
    unsigned char buf[8];
    int count = 0;
    // ReadUntilIdle passes the buffer and size through, puts its last argument sixth and puts
    // zeros in the third and fifth places.
    EXPECT_CALL(cpcl, ReadDataEOF(fakeHandle(8), buf, 0, 8, 0, 13, &count)).WillOnce(Return(0));
    EXPECT_EQ(link.Driver->ReadUntilIdle(buf, 8, &count, 13), 0);
}
} // namespace
