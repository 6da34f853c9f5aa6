// The numbers of the monitor's messages in the language files (lang/*/*.msg): every call of
// GetMessage, PrintMessage, PrintMessageInWhite, ShowMessageBox and PrintHotKeyText names its
// text here. DOS error codes and printer status bytes are message numbers of their own and
// are passed as they come.
#pragma once

#include <cstdint>

namespace vekmon {

// DOS errors of the file work, and the transfers' own.
constexpr int16_t kMsgFileNotFound = 2;
constexpr int16_t kMsgDirectoryNotFound = 3;  // also: no file name given
constexpr int16_t kMsgAccessDenied = 5;
constexpr int16_t kMsgInvalidDrive = 15;
// The capture's result when the file could not be written whole: a full disk, a write or a
// close that failed.
constexpr int16_t kMsgFileNotWritten = 29;
constexpr int16_t kMsgCannotCreate = 103;
constexpr int16_t kMsgNoCts = 160;
constexpr int16_t kMsgBadHexFile = 301;

// The board and the HEX transfers.
constexpr int16_t kMsgNoAnswer = 2001;
constexpr int16_t kMsgChecksumError = 2004;

// File names (the results of CheckFileName).
constexpr int16_t kMsgNameTooLong = 1007;
constexpr int16_t kMsgNameBadCharacter = 1008;
constexpr int16_t kMsgNameEmpty = 1009;

// Start screen; kMsgPressAnyKey is also the prompt of every paged display.
constexpr int16_t kMsgConnecting = 10008;
constexpr int16_t kMsgTitle = 10100;
constexpr int16_t kMsgPressAnyKey = 10101;
constexpr int16_t kMsgNothingSent = 10102;

// Help, keyword help and the bottom line of the full-screen displays.
constexpr int16_t kMsgKeywordPrompt = 10104;
constexpr int16_t kMsgKeywordNotFound = 10105;
constexpr int16_t kMsgHelpTopics = 10106;
constexpr int16_t kMsgEscBack = 10107;
constexpr int16_t kMsgKeywordListTitle = 10400;
constexpr int16_t kMsgKeywordListHint = 10401;

// Board sequences and HEX transfers.
constexpr int16_t kMsgSwitchingCas = 10109;
constexpr int16_t kMsgRecordsReceived = 10110;
constexpr int16_t kMsgSaveToFile = 10111;
constexpr int16_t kMsgLoadFromFile = 10112;
constexpr int16_t kMsgRecordsSent = 10113;
constexpr int16_t kMsgTransferMenu = 10114;
constexpr int16_t kMsgSmallLetterTransfer = 10115;  // a hint in the host's notice row

// Settings editor. The labels of the port settings and of the colours are two runs of numbers.
constexpr int16_t kMsgNewSetupName = 10103;
constexpr int16_t kMsgSettingsTitle = 10200;
constexpr int16_t kMsgColourTable = 10201;
constexpr int16_t kMsgSaveAsNew = 10202;
constexpr int16_t kMsgCancel = 10203;
constexpr int16_t kMsgTabHint = 10204;
constexpr int16_t kMsgUpDownHint = 10205;
constexpr int16_t kMsgSettingLabels = 10210;  // the first of the port settings' labels
constexpr int16_t kMsgColourLabels = 10220;   // the first of the colours' labels

// File chooser.
constexpr int16_t kMsgChooserTitle = 10300;
constexpr int16_t kMsgChangeTo = 10301;
constexpr int16_t kMsgPatternPrompt = 10302;
constexpr int16_t kMsgChooserChange = 10303;
constexpr int16_t kMsgChooserList = 10304;
constexpr int16_t kMsgChooserPattern = 10305;
constexpr int16_t kMsgCurrentDirectory = 10310;

// The greeting (port, baud rate, version text) and the status line.
constexpr int16_t kMsgGreeting = 20001;
constexpr int16_t kMsgStatusLine = 30000;

}  // namespace vekmon
