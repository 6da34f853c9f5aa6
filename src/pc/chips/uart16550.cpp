#include "pc/chips/uart16550.h"

#include "pc/core/clock.h"

namespace pc {

namespace {

constexpr Nanos kTimeoutSlack = kMillisecond;
// A line that times its own characters (a serial device's kernel buffer, an RFC 2217 server)
// has each byte as it starts: the end of a character may wake the machine this much late,
// which then catches up character by character on the line's timeline and hands the link
// what fell due in one go, instead of waking for every character. Eight characters at 9600
// baud a wake-up; the device's buffer or the server keeps the line itself busy meanwhile.
constexpr Nanos kSelfTimedSlack = 8 * kMillisecond;

// The frame the line control register sets; the parity's kind does not change its length.
LineFormat FrameOf(uint8_t lcr) {
  return {.baud = 0,
          .dataBits = static_cast<uint8_t>(5 + (lcr & kLcrWordLength)),
          .parity = (lcr & kLcrParityEnable) ? 'E' : 'N',
          .stopBits = static_cast<uint8_t>((lcr & kLcrTwoStopBits) ? 2 : 1)};
}

}  // namespace

Nanos CharacterTime(uint32_t divisor, uint8_t lcr) {
  const int64_t d = divisor == 0 ? 65536 : divisor;
  const int64_t halves = CharacterHalfBits(FrameOf(lcr));
  return halves * d * kSecond / (2 * kUartBaseRate);
}

Uart16550::Uart16550(UartWiring wiring)
    : clock_(wiring.clock),
      scheduler_(wiring.scheduler),
      bus_(wiring.bus),
      irq_(wiring.irq),
      base_(wiring.base),
      onPresence_(std::move(wiring.onPresence)) {}

// The chip going away takes its interrupt with it: with OUT2 off UpdateInterrupt drops the
// line as on any other change.
Uart16550::~Uart16550() {
  scheduler_.Cancel(shiftEvent_);
  scheduler_.Cancel(timeoutEvent_);
  mcr_ = 0;
  UpdateInterrupt();
  AttachLink(nullptr);
}

void Uart16550::AttachLink(SerialLink* link) {
  if (link == link_) return;
  const bool wasPresent = link_ != nullptr;
  if (link_) {
    link_->Connect(nullptr);
    bus_.Release(this);
  }
  link_ = link;
  refused_ = false;
  if (link_) {
    bus_.Claim(base_, 8, this);
    link_->Connect(this);
    sentFormat_ = Format();
    link_->SetLineFormat(sentFormat_);
    sentOutputs_ = Outputs();
    link_->SetModemOutputs(sentOutputs_);
  }
  if (onPresence_ && wasPresent != (link_ != nullptr)) onPresence_(link_ != nullptr);
}

LineFormat Uart16550::Format() const {
  LineFormat format;
  format.baud = divisor_ == 0 ? 0 : kUartBaseRate / divisor_;
  format.dataBits = static_cast<uint8_t>(5 + (lcr_ & kLcrWordLength));
  static constexpr char kParity[4] = {'O', 'E', 'M', 'S'};
  format.parity = (lcr_ & kLcrParityEnable) ? kParity[(lcr_ >> 4) & 0x03] : 'N';
  format.stopBits = (lcr_ & kLcrTwoStopBits) ? 2 : 1;
  return format;
}

// --- Register access --------------------------------------------------------------------------

uint8_t Uart16550::PortRead(uint16_t port) {
  const uint8_t value = ReadRegister(static_cast<uint16_t>((port - base_) & 7));
  UpdateInterrupt();
  NotifyRoom();
  return value;
}

void Uart16550::PortWrite(uint16_t port, uint8_t value) {
  WriteRegister(static_cast<uint16_t>((port - base_) & 7), value);
  UpdateInterrupt();
  NotifyRoom();
}

uint8_t Uart16550::ReadRegister(uint16_t offset) {
  const bool dlab = lcr_ & kLcrDlab;
  switch (offset) {
    case kUartData:
      return dlab ? static_cast<uint8_t>(divisor_ & 0xFF) : ReadRbr();
    case kUartIer:
      return dlab ? static_cast<uint8_t>(divisor_ >> 8) : ier_;
    case kUartIir:
      return ReadIir();
    case kUartLcr:
      return lcr_;
    case kUartMcr:
      return mcr_;
    case kUartLsr:
      return ReadLsr();
    case kUartMsr:
      return ReadMsr();
    default:
      return scr_;
  }
}

void Uart16550::WriteRegister(uint16_t offset, uint8_t value) {
  const bool dlab = lcr_ & kLcrDlab;
  switch (offset) {
    case kUartData:
      if (dlab) {
        WriteDivisor(static_cast<uint16_t>((divisor_ & 0xFF00) | value));
      } else {
        WriteThr(value);
      }
      break;
    case kUartIer:
      if (dlab) {
        WriteDivisor(static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8)));
      } else {
        WriteIer(value);
      }
      break;
    case kUartIir:
      WriteFcr(value);
      break;
    case kUartLcr:
      WriteLcr(value);
      break;
    case kUartMcr:
      WriteMcr(value);
      break;
    case kUartScr:
      scr_ = value;
      break;
    default:
      break;  // LSR and MSR writes are factory test modes
  }
}

uint8_t Uart16550::ReadRbr() {
  if (rx_.empty()) return lastRbr_;
  lastRbr_ = rx_.front();
  rx_.pop_front();
  timeoutPending_ = false;
  if (!rx_.empty()) rearm_ = true;
  RestartTimeout();
  return lastRbr_;
}

uint8_t Uart16550::ReadIir() {
  const uint8_t source = InterruptSource();
  if (source == kIirThre) threPending_ = false;
  return static_cast<uint8_t>(source | (FifoEnabled() ? kIirFifoBits : 0));
}

uint8_t Uart16550::ReadLsr() {
  WatchTransmitter();
  const uint8_t value = LineStatus();
  lsrErrors_ = 0;
  return value;
}

uint8_t Uart16550::ReadMsr() {
  if (link_ && !Loopback()) link_->RefreshModemInputs();
  const uint8_t value =
      static_cast<uint8_t>((inputs_.cts ? kMsrCts : 0) | (inputs_.dsr ? kMsrDsr : 0) |
                           (inputs_.ri ? kMsrRi : 0) | (inputs_.dcd ? kMsrDcd : 0) | msrDeltas_);
  msrDeltas_ = 0;
  return value;
}

void Uart16550::WriteThr(uint8_t value) {
  if (FifoEnabled()) {
    if (tx_.size() < kFifoSize) tx_.push_back(value);  // a full FIFO drops the byte
  } else if (tx_.empty()) {
    tx_.push_back(value);
  } else {
    tx_.back() = value;  // a THR written before it emptied loses its byte
  }
  threPending_ = false;
  WatchTransmitter();  // the byte follows the shifting one at its end
  StartTransmitter();
}

// Enabling the THRE interrupt while THR is empty raises it at once; drivers start sending so.
void Uart16550::WriteIer(uint8_t value) {
  const bool wasEnabled = ier_ & kIerThrEmpty;
  ier_ = value & 0x0F;
  if (!wasEnabled && (ier_ & kIerThrEmpty) && tx_.empty()) threPending_ = true;
}

// Turning the FIFOs on or off empties both; the clear bits act only with the enable bit set.
// The shift register keeps its byte either way.
void Uart16550::WriteFcr(uint8_t value) {
  const bool on = value & kFcrEnable;
  const bool txHadBytes = !tx_.empty();
  if (on != FifoEnabled()) {
    ClearRxFifo();
    tx_.clear();
  }
  if (on) {
    if (value & kFcrClearRx) ClearRxFifo();
    if (value & kFcrClearTx) tx_.clear();
  }
  if (txHadBytes && tx_.empty()) threPending_ = true;
  fcr_ = on ? (value & (kFcrTrigger14 | kFcrEnable)) : 0;
}

// The link learns the line format when DLAB is cleared: drivers set the divisor one byte at a
// time, and the half-written divisor between the two is no rate anybody chose.
void Uart16550::WriteLcr(uint8_t value) {
  lcr_ = value;
  if (!(lcr_ & kLcrDlab)) SendLineFormat();
}

void Uart16550::WriteDivisor(uint16_t divisor) {
  divisor_ = divisor;
}

void Uart16550::WriteMcr(uint8_t value) {
  mcr_ = value & 0x1F;
  ApplyModemInputs();
  SendModemOutputs();
}

// --- State -------------------------------------------------------------------------------------

size_t Uart16550::TriggerLevel() const {
  static constexpr size_t kLevels[4] = {1, 4, 8, 14};
  return kLevels[fcr_ >> 6];
}

uint8_t Uart16550::LineStatus() const {
  uint8_t value = lsrErrors_;
  if (!rx_.empty()) value |= kLsrDataReady;
  if (tx_.empty()) value |= kLsrThrEmpty;
  if (tx_.empty() && !shifting_) value |= kLsrTxEmpty;
  return value;
}

uint8_t Uart16550::InterruptSource() const {
  const size_t level = FifoEnabled() ? TriggerLevel() : 1;
  if ((ier_ & kIerLineStatus) && lsrErrors_) return kIirLine;
  if ((ier_ & kIerDataReady) && !rx_.empty() && rx_.size() >= level) return kIirData;
  if ((ier_ & kIerDataReady) && timeoutPending_) return kIirTimeout;
  if ((ier_ & kIerThrEmpty) && threPending_) return kIirThre;
  if ((ier_ & kIerModemStatus) && msrDeltas_) return kIirModem;
  return kIirNone;
}

// --- Transmitter -------------------------------------------------------------------------------

// The next byte moves from THR (or the FIFO) into the shift register as soon as it is free.
void Uart16550::StartTransmitter() {
  if (shifting_ || tx_.empty()) return;
  shiftByte_ = tx_.front();
  tx_.pop_front();
  shifting_ = true;
  // THRE and TEMT keep their times; only the hand-over to a real line comes forward.
  handedOver_ = !Loopback() && link_ && link_->TimesItsOwnCharacters();
  if (handedOver_) link_->Transmit(shiftByte_);
  shiftEnd_ = clock_.Now() + CharacterTime();
  if (tx_.empty()) threPending_ = true;
  ScheduleShiftEnd(!(handedOver_ && tx_.empty()));
}

// The end of the last character, where the line already has the byte, only sets TEMT: it runs
// in its place but wakes the machine only once someone watches the transmitter (a read of
// LSR, another byte written, the drain at the end), so a key sent while the program waits for
// input costs no wake-up of its own.
void Uart16550::ScheduleShiftEnd(bool wakes) {
  scheduler_.Cancel(shiftEvent_);
  const Nanos slack = handedOver_ ? kSelfTimedSlack : 0;
  shiftEvent_ = wakes ? scheduler_.Schedule(
                            shiftEnd_, [this] { EndOfCharacter(); }, slack)
                      : scheduler_.ScheduleLazy(shiftEnd_, [this] { EndOfCharacter(); });
  shiftWakes_ = wakes;
}

void Uart16550::WatchTransmitter() {
  if (shifting_ && !shiftWakes_) ScheduleShiftEnd(true);
}

// The last stop bit has left: the byte belongs to the far end (or, in loopback, to our own
// receiver) only now.
void Uart16550::EndOfCharacter() {
  shiftEvent_ = kNoEvent;
  shifting_ = false;
  const uint8_t byte = shiftByte_;
  const bool handedOver = handedOver_;
  StartTransmitter();
  if (Loopback()) {
    if (!AcceptByte(byte)) {
      // With the FIFO on the new byte is lost; a 16450-style holding register is overwritten.
      if (!FifoEnabled()) rx_.back() = byte;
      lsrErrors_ |= kLsrOverrun;
    }
  } else if (link_ && !handedOver) {
    link_->Transmit(byte);
  }
  UpdateInterrupt();
}

// --- Receiver ----------------------------------------------------------------------------------

bool Uart16550::ReceiveByte(uint8_t byte) {
  if (Loopback()) return true;  // the line input is cut off in loopback: the byte is lost
  if (!AcceptByte(byte)) {
    refused_ = true;
    return false;
  }
  UpdateInterrupt();
  return true;
}

bool Uart16550::AcceptByte(uint8_t byte) {
  if (rx_.size() >= RxCapacity()) return false;
  rx_.push_back(byte);
  RestartTimeout();
  return true;
}

// The time-out indication comes when the FIFO holds data and nothing entered or left it for
// four character times. On the real clock its wake-up may come up to a millisecond late,
// with the next bytes a host serial driver hands on: while a stream flows, the tail below
// the trigger level then costs no wake-up of its own, and a millisecond is far below what
// anyone sees of the bytes.
// Each byte in or out pushes the time-out back; the event is not moved for it but, when it
// runs before the time-out is due, schedules itself for then.
void Uart16550::RestartTimeout() {
  if (!FifoEnabled() || rx_.empty()) {
    scheduler_.Cancel(timeoutEvent_);
    timeoutEvent_ = kNoEvent;
    return;
  }
  timeoutDue_ = clock_.Now() + 4 * CharacterTime();
  if (timeoutEvent_ != kNoEvent && timeoutEventAt_ <= timeoutDue_) return;
  scheduler_.Cancel(timeoutEvent_);  // due earlier than the event: the rate went up
  ScheduleTimeout();
}

void Uart16550::ScheduleTimeout() {
  timeoutEventAt_ = timeoutDue_;
  timeoutEvent_ = scheduler_.Schedule(
      timeoutDue_,
      [this] {
        timeoutEvent_ = kNoEvent;
        if (clock_.Now() < timeoutDue_) return ScheduleTimeout();
        timeoutPending_ = true;
        UpdateInterrupt();
      },
      kTimeoutSlack);
}

void Uart16550::ClearRxFifo() {
  rx_.clear();
  timeoutPending_ = false;
  RestartTimeout();
}

// The link may offer its held byte from inside this call.
void Uart16550::NotifyRoom() {
  if (!refused_ || rx_.size() >= RxCapacity() || !link_) return;
  refused_ = false;
  link_->RoomAvailable();
}

// --- Modem lines -------------------------------------------------------------------------------

void Uart16550::SetModemInputs(const ModemInputs& inputs) {
  linkInputs_ = inputs;
  ApplyModemInputs();
  UpdateInterrupt();
}

// Loopback feeds RTS to CTS, DTR to DSR, OUT1 to RI and OUT2 to DCD.
void Uart16550::ApplyModemInputs() {
  ModemInputs next = linkInputs_;
  if (Loopback()) {
    next = {.cts = (mcr_ & kMcrRts) != 0,
            .dsr = (mcr_ & kMcrDtr) != 0,
            .ri = (mcr_ & kMcrOut1) != 0,
            .dcd = (mcr_ & kMcrOut2) != 0};
  }
  if (next.cts != inputs_.cts) msrDeltas_ |= kMsrDeltaCts;
  if (next.dsr != inputs_.dsr) msrDeltas_ |= kMsrDeltaDsr;
  if (inputs_.ri && !next.ri) msrDeltas_ |= kMsrRingEnded;  // trailing edge of a ring only
  if (next.dcd != inputs_.dcd) msrDeltas_ |= kMsrDeltaDcd;
  inputs_ = next;
}

void Uart16550::SendLineFormat() {
  const LineFormat format = Format();
  if (!link_ || format == sentFormat_) return;
  sentFormat_ = format;
  link_->SetLineFormat(format);
}

// In loopback the chip holds its modem outputs inactive.
ModemOutputs Uart16550::Outputs() const {
  if (Loopback()) return {};
  return {.dtr = (mcr_ & kMcrDtr) != 0, .rts = (mcr_ & kMcrRts) != 0};
}

void Uart16550::SendModemOutputs() {
  const ModemOutputs outputs = Outputs();
  if (!link_ || outputs == sentOutputs_) return;
  sentOutputs_ = outputs;
  link_->SetModemOutputs(outputs);
}

// --- Interrupt ---------------------------------------------------------------------------------

// The one place that moves the IRQ line. OUT2 gates the UART's interrupt onto the bus. The
// PIC is edge-triggered, so a read of RBR that leaves data behind drops and raises the line:
// a handler that takes one byte per interrupt is called again for the next.
void Uart16550::UpdateInterrupt() {
  const bool line = !(InterruptSource() & kIirNone) && (mcr_ & kMcrOut2);
  if (line && lineHigh_ && rearm_) {
    irq_.Set(false);
    irq_.Set(true);
  } else if (line != lineHigh_) {
    irq_.Set(line);
  }
  lineHigh_ = line;
  rearm_ = false;
}

}  // namespace pc
