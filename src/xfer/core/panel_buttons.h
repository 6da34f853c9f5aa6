// xfer's buttons as data: where each one is drawn, which cells a click hits, its hot keys and
// what it does. The screens draw from these rows, their loops test them in table order.
#pragma once

#include <cstdint>
#include <span>

#include "console/console.h"
#include "xfer/texts/edition.h"

namespace xfer {

// The BIOS serial parameter bytes of the baud buttons: 8 data bits, no parity, 2 stop bits,
// the rate in the top three bits.
constexpr uint8_t kLine1200 = 0x87;
constexpr uint8_t kLine2400 = 0xA7;
constexpr uint8_t kLine4800 = 0xC7;
constexpr uint8_t kLine9600 = 0xE7;

// Key codes the loops and the name input test.
constexpr uint8_t kEnterKey = 13;
constexpr uint8_t kBackspaceKey = 8;
// The transfer button's hot keys: 'Ü' and 'ü' in code page 437.
constexpr uint8_t kCapitalUUmlaut = 154;
constexpr uint8_t kSmallUUmlaut = 0x81;

// What a button does when it is hit.
enum class ButtonAction {
  kCom1,
  kCom2,
  kEditor,
  kAssembler,
  kQuit,
  kHexListing,
  kTransferMenu,
  kFileManager,
  kBaud,
  kLeaveMenu,
  kSendCurrentFile,
  kSendNewFile,
};

// A button's text: its own, or one of the edition's.
struct ButtonLabel {
  constexpr ButtonLabel(const char* own) : text(own) {}
  constexpr ButtonLabel(const char* const Edition::*ofEdition) : editionText(ofEdition) {}
  const char* In(const Edition& edition) const { return text ? text : edition.*editionText; }

  const char* text = nullptr;
  const char* const Edition::*editionText = nullptr;
};

struct PanelButton {
  console::Rect drawn;  // the panel, in screen cells from 1
  console::Rect hit;    // the cells of one row a left click hits, from 0
  uint8_t hotKey;
  uint8_t otherKey;  // a second hot key; 0 for none
  ButtonAction action;
  ButtonLabel label;
  int labelColumn;  // in the panel, from 1
};

// The port question's buttons; Enter chooses COM2.
inline constexpr PanelButton kPortButtons[] = {
    {{53, 3, 58, 3}, {52, 2, 57, 2}, '1', 0, ButtonAction::kCom1, "COM1", 2},
    {{66, 3, 71, 3}, {65, 2, 70, 2}, '2', kEnterKey, ButtonAction::kCom2, "COM2", 2},
};

// The bar on the last row, in the order the main loop tests it.
inline constexpr PanelButton kBarButtons[] = {
    {{65, 24, 72, 24}, {64, 23, 71, 23}, 'E', 0, ButtonAction::kEditor, "  EDIT", 1},
    {{15, 24, 22, 24}, {14, 23, 21, 23}, 'A', 0, ButtonAction::kAssembler, "A86", 3},
    {{25, 24, 32, 24}, {24, 23, 31, 23}, 'Q', 0, ButtonAction::kQuit, "QUIT", 3},
    {{45, 24, 52, 24}, {44, 23, 51, 23}, 'H', 0, ButtonAction::kHexListing, "  HEX", 1},
    {{35, 24, 42, 24},
     {34, 23, 41, 23},
     kCapitalUUmlaut,
     kSmallUUmlaut,
     ButtonAction::kTransferMenu,
     &Edition::transferButton,
     1},
    {{55, 24, 62, 24}, {54, 23, 61, 23}, 'D', 0, ButtonAction::kFileManager, "  DIR", 1},
};

// A baud button's BaudChoice and the BIOS parameters it sets. Their hit cells start one
// column right of the drawn panel.
struct BaudButton {
  PanelButton button;
  uint8_t choice;
  uint8_t parameters;
};

inline constexpr BaudButton kBaudButtons[] = {
    {{{3, 9, 14, 9}, {3, 8, 13, 8}, 'I', 0, ButtonAction::kBaud, "I=1200 Baud", 1}, 1, kLine1200},
    {{{17, 9, 28, 9}, {17, 8, 27, 8}, 'J', 0, ButtonAction::kBaud, "J=2400 Baud", 1}, 2, kLine2400},
    {{{3, 11, 14, 11}, {3, 10, 13, 10}, 'K', 0, ButtonAction::kBaud, "K=4800 Baud", 1},
     3,
     kLine4800},
    {{{17, 11, 28, 11}, {17, 10, 27, 10}, 'L', 0, ButtonAction::kBaud, "L=9600 Baud", 1},
     4,
     kLine9600},
};
// The rate the start-up sets.
inline constexpr const BaudButton& k4800Button = kBaudButtons[2];

// The transfer menu's buttons in the order its loop tests them; QUIT's hit cells reach two
// columns beyond its panel.
inline constexpr PanelButton kMenuButtons[] = {
    {{54, 11, 65, 11}, {53, 10, 66, 10}, 'Q', 0, ButtonAction::kLeaveMenu, "    QUIT", 1},
    {{47, 9, 58, 9},
     {46, 8, 57, 8},
     'A',
     0,
     ButtonAction::kSendCurrentFile,
     &Edition::currentFileButton,
     1},
    {{62, 9, 73, 9},
     {61, 8, 72, 8},
     'N',
     0,
     ButtonAction::kSendNewFile,
     &Edition::newFileButton,
     1},
};

// The row of `table` with `action`; the tables hold each action once.
constexpr const PanelButton& ButtonFor(std::span<const PanelButton> table, ButtonAction action) {
  for (const PanelButton& b : table) {
    if (b.action == action) return b;
  }
  return table.front();
}

}  // namespace xfer
