// The English edition's texts.
#include "xfer/texts/edition.h"

namespace xfer {

// The fields must stay in the order Edition declares them, as designated initialisers require. The
// conversions (%4ld, %ld, %d) have to match the German texts, because the same calls print either
// edition. The leading \r in progressText returns to the line start, so a new count overwrites the
// previous one. The credit's column is stored beside its text and changes with it.
const Edition kEnglishEdition = {
    .programCredit = "xfer for the VEK-CPU 8088 board",
    .setUpCredit = "VEK-CPU 8088 training set-up",
    .setUpCreditColumn = 28,
    .title = "           VEK-CPU 8088",
    .portQuestion = "(Select the serial Port COM1=1 or COM2=2)",
    .baudPrompt = "Select the Baud Rate",
    .transferButton = " TRANSF",
    .longTransferTitle = "      T R A N S F E R  ",
    .shortTransferTitle = "   T R A N S F E R   ",
    .currentFileButton = "   FILE",
    .newFileButton = " New File ",
    .filePrompt = "Select the file",
    .waitText = " Please wait",
    .notReadyText = "\r\nReceiver not OK ",
    .noAnswerText = "\n\r  Receiver not OK",
    .readErrorText = "\r\nRead error in the file ",
    .progressText = "\r     %4ld Byte transfer",
    .acknowledgedText = "receive OK ",
    .printPrompt = "\n\nLineprinter ON, type j on the keyboard  ",
    .notRecordedText = "... %ld bytes sent, not recorded",
    .printFailedText = "\r\nPrinter error:\r\n%d writes failed",
    .fileManagerTitle = "T H E  F I L E M A N A G E R ",
    .assembler = AssemblerButton::kFixedCommand,
};

}  // namespace xfer
