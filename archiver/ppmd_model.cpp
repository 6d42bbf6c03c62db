#include "archiver/ppmd_model.h"

#include <cstring>

namespace archiver::ppmd {
namespace {

constexpr unsigned kMaxFrequency = 124;
constexpr unsigned kIntervalBits = 7;
constexpr unsigned kPeriodBits = 7;
constexpr unsigned kBinaryScale = 1u << (kIntervalBits + kPeriodBits);
constexpr std::uint32_t kStateSize = 6;
constexpr std::uint16_t kInitialBinaryEscapes[8] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3,
                                                    0x64A1, 0x5ABC, 0x6632, 0x6051};
constexpr std::uint8_t kExpEscape[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};

// A State (6 bytes): the symbol, its frequency, and the successor (a context, or a text position).
inline std::uint8_t& Symbol(std::uint8_t* state) { return state[0]; }
inline std::uint8_t& Freq(std::uint8_t* state) { return state[1]; }
inline std::uint32_t Successor(const std::uint8_t* state) { return Load32(state + 2); }
inline void SetSuccessor(std::uint8_t* state, std::uint32_t successor) { Store32(state + 2, successor); }
inline void CopyState(std::uint8_t* to, const std::uint8_t* from) { std::memmove(to, from, kStateSize); }
inline void SwapStates(std::uint8_t* first, std::uint8_t* second) {
  std::uint8_t kept[kStateSize];
  std::memcpy(kept, first, kStateSize);
  std::memcpy(first, second, kStateSize);
  std::memcpy(second, kept, kStateSize);
}

// A Context (12 bytes): symbols minus one, flags, the frequency sum and the
// stats' offset (or, with one symbol, that State in their place), the suffix's offset.
inline std::uint8_t& NumStats(std::uint8_t* context) { return context[0]; }
inline std::uint8_t& Flags(std::uint8_t* context) { return context[1]; }
inline unsigned SummFreq(const std::uint8_t* context) { return Load16(context + 2); }
inline void SetSummFreq(std::uint8_t* context, unsigned summ) { Store16(context + 2, summ); }
inline std::uint32_t StatsOffset(const std::uint8_t* context) { return Load32(context + 4); }
inline void SetStats(std::uint8_t* context, std::uint32_t stats) { Store32(context + 4, stats); }
inline std::uint32_t SuffixOffset(const std::uint8_t* context) { return Load32(context + 8); }
inline void SetSuffix(std::uint8_t* context, std::uint32_t suffix) { Store32(context + 8, suffix); }
inline std::uint8_t* OneState(std::uint8_t* context) { return context + 2; }
// Bit 3 of the flags: a symbol of 0x40 or above was seen here.
inline std::uint8_t HighSymbolFlag(std::uint8_t symbol) { return symbol >= 0x40 ? 0x08 : 0; }

}  // namespace

std::uint8_t* Model::suffixOf(const std::uint8_t* context) const noexcept { return at(SuffixOffset(context)); }
std::uint8_t* Model::statsOf(const std::uint8_t* context) const noexcept { return at(StatsOffset(context)); }

// The context's State of the symbol; null (and the model marked broken) when it has none.
std::uint8_t* Model::findState(std::uint8_t* context, std::uint8_t symbol) noexcept {
  std::uint8_t* state = statsOf(context);
  for (unsigned left = NumStats(context) + 1u; left != 0; left--, state += kStateSize)
    if (Symbol(state) == symbol) return state;
  broken_ = true;
  return nullptr;
}

void Model::Start(unsigned maxOrder, Restoration restoration) {
  base_ = memory_.Base();
  maxOrder_ = maxOrder;
  restoration_ = restoration;
  broken_ = false;
  initEscape_ = 0;
  // Quantisation of the number of symbols (NS2Indx) and of it for binary contexts (NS2BSIndx).
  for (unsigned i = 0; i < 5; i++) statsToIndex_[i] = static_cast<std::uint8_t>(i);
  for (unsigned i = 5, m = 5, k = 1; i < 260; i++) {
    statsToIndex_[i] = static_cast<std::uint8_t>(m);
    if (--k == 0) k = ++m - 4;
  }
  statsToBinaryIndex_[0] = 0;
  statsToBinaryIndex_[1] = 2;
  std::memset(statsToBinaryIndex_ + 2, 4, 9);
  std::memset(statsToBinaryIndex_ + 11, 6, 256 - 11);
  restartModel();
  dummySee_ = See{0, kPeriodBits, 64};
}

// The model as it is before the first symbol: the root context with all 256 symbols once.
void Model::restartModel() {
  memory_.Restart();
  orderFall_ = maxOrder_;
  runLength_ = initRunLength_ = -static_cast<std::int32_t>(maxOrder_ < 12 ? maxOrder_ : 12) - 1;
  prevSuccess_ = 0;

  memory_.hiUnit -= kUnitSize;
  minContext_ = maxContext_ = at(memory_.hiUnit);
  SetSuffix(minContext_, 0);
  NumStats(minContext_) = 255;
  Flags(minContext_) = 0;
  SetSummFreq(minContext_, 256 + 1);
  foundState_ = at(memory_.loUnit);
  SetStats(minContext_, memory_.loUnit);
  memory_.loUnit += 256 / 2 * kUnitSize;
  for (unsigned symbol = 0; symbol < 256; symbol++) {
    std::uint8_t* state = foundState_ + symbol * kStateSize;
    Symbol(state) = static_cast<std::uint8_t>(symbol);
    Freq(state) = 1;
    SetSuccessor(state, 0);
  }

  for (unsigned i = 0, m = 0; m < 25; m++) {
    while (statsToIndex_[i] == m) i++;
    for (unsigned k = 0; k < 8; k++) {
      auto value = static_cast<std::uint16_t>(kBinaryScale - kInitialBinaryEscapes[k] / (i + 1));
      for (unsigned r = 0; r < 64; r += 8) binarySumm_[m][k + r] = value;
    }
  }
  for (unsigned i = 0, m = 0; m < 24; m++) {
    while (statsToIndex_[i + 3] == m + 3) i++;
    for (unsigned k = 0; k < 32; k++) {
      See& see = see_[m][k];
      see.shift = kPeriodBits - 4;
      see.summ = static_cast<std::uint16_t>((2 * i + 5) << see.shift);
      see.count = 7;
    }
  }
}

// Undoes the half-done update from the longest context down to `stoppedAt`,
// then restarts or cuts off the model, as its restoration method says.
void Model::restoreModel(std::uint8_t* stoppedAt) {
  memory_.text = memory_.TextStart();
  std::uint8_t* context = maxContext_;
  // Pass 1: the contexts that got the new symbol lose it again.
  for (; context != stoppedAt; context = suffixOf(context)) {
    if (--NumStats(context) == 0) {
      std::uint8_t* stats = statsOf(context);
      Flags(context) = static_cast<std::uint8_t>((Flags(context) & 0x10) + HighSymbolFlag(Symbol(stats)));
      CopyState(OneState(context), stats);
      memory_.SpecialFreeUnit(offsetOf(stats));
      Freq(OneState(context)) = static_cast<std::uint8_t>((Freq(OneState(context)) + 11u) >> 3);
    } else {
      refresh(context, (NumStats(context) + 3u) >> 1, 0);
    }
  }
  // Pass 2: the contexts down to the current one forget a little.
  for (; context != minContext_; context = suffixOf(context)) {
    if (NumStats(context) == 0) {
      std::uint8_t& freq = Freq(OneState(context));
      freq = static_cast<std::uint8_t>(freq - (freq >> 1));
    } else {
      SetSummFreq(context, SummFreq(context) + 4);
      if (SummFreq(context) > 128u + 4u * NumStats(context))
        refresh(context, (NumStats(context) + 2u) >> 1, 1);
    }
  }
  // Pass 3: start again, or cut the model down to three quarters of the memory.
  if (restoration_ == Restoration::Restart || memory_.UsedMemory() < (memory_.Size() >> 1)) {
    restartModel();
    return;
  }
  while (SuffixOffset(maxContext_) != 0) maxContext_ = suffixOf(maxContext_);
  do {
    cutOff(maxContext_, 0);
    memory_.ExpandTextArea();
  } while (memory_.UsedMemory() > 3 * (memory_.Size() >> 2));
  memory_.glueCount = 0;
  orderFall_ = maxOrder_;
}

// Drops the successors that point into the text and the contexts deeper than
// the order allows, below `context`; its offset, or 0 when it went too.
std::uint32_t Model::cutOff(std::uint8_t* context, unsigned order) {
  if (NumStats(context) == 0) {
    std::uint8_t* state = OneState(context);
    if (Successor(state) >= memory_.unitsStart) {
      if (order < maxOrder_)
        SetSuccessor(state, cutOff(at(Successor(state)), order + 1));
      else
        SetSuccessor(state, 0);
      if (Successor(state) != 0 || order <= 9) return offsetOf(context);
    }
    memory_.SpecialFreeUnit(offsetOf(context));
    return 0;
  }

  unsigned units = (NumStats(context) + 2u) >> 1;
  SetStats(context, memory_.MoveUnitsUp(StatsOffset(context), units));
  int last = NumStats(context);
  for (int index = last; index >= 0; index--) {
    std::uint8_t* state = statsOf(context) + index * kStateSize;
    if (Successor(state) < memory_.unitsStart) {
      std::uint8_t* lastKept = statsOf(context) + last-- * kStateSize;
      SetSuccessor(state, 0);
      SwapStates(state, lastKept);
    } else if (order < maxOrder_) {
      SetSuccessor(state, cutOff(at(Successor(state)), order + 1));
    } else {
      SetSuccessor(state, 0);
    }
  }

  if (last != NumStats(context) && order != 0) {
    NumStats(context) = static_cast<std::uint8_t>(last);
    std::uint8_t* stats = statsOf(context);
    if (last < 0) {
      memory_.FreeUnits(offsetOf(stats), units);
      memory_.SpecialFreeUnit(offsetOf(context));
      return 0;
    }
    if (last == 0) {
      Flags(context) = static_cast<std::uint8_t>((Flags(context) & 0x10) + HighSymbolFlag(Symbol(stats)));
      CopyState(OneState(context), stats);
      memory_.FreeUnits(offsetOf(stats), units);
      Freq(OneState(context)) = static_cast<std::uint8_t>((Freq(OneState(context)) + 11u) >> 3);
    } else {
      refresh(context, units, SummFreq(context) > 16u * static_cast<unsigned>(last));
    }
  }
  return offsetOf(context);
}

// Moves the context's stats into a run of their size and halves the frequencies when `scale`.
void Model::refresh(std::uint8_t* context, unsigned oldUnits, unsigned scale) {
  unsigned left = NumStats(context);
  std::uint32_t stats = memory_.ShrinkUnits(StatsOffset(context), oldUnits, (left + 2) >> 1);
  SetStats(context, stats);
  std::uint8_t* state = at(stats);
  unsigned flags = (Flags(context) & (0x10 + 0x04 * scale)) + HighSymbolFlag(Symbol(state));
  std::uint32_t escape = SummFreq(context) - Freq(state);
  Freq(state) = static_cast<std::uint8_t>((Freq(state) + scale) >> scale);
  std::uint32_t sum = Freq(state);
  do {
    state += kStateSize;
    escape -= Freq(state);
    Freq(state) = static_cast<std::uint8_t>((Freq(state) + scale) >> scale);
    sum += Freq(state);
    flags |= HighSymbolFlag(Symbol(state));
  } while (--left);
  SetSummFreq(context, sum + ((escape + scale) >> scale));
  Flags(context) = static_cast<std::uint8_t>(flags);
}

// Halves the frequencies of the current context (keeping them sorted) and drops the symbols that reach 0.
void Model::rescale() {
  std::uint8_t* context = minContext_;
  std::uint8_t* stats = statsOf(context);
  std::uint8_t* state = foundState_;
  // Pass 1: the found symbol goes first.
  if (state != stats) {
    std::uint8_t kept[kStateSize];
    std::memcpy(kept, state, kStateSize);
    std::memmove(stats + kStateSize, stats, static_cast<std::size_t>(state - stats));
    std::memcpy(stats, kept, kStateSize);
    state = stats;
  }
  // Pass 2: halve, keeping the order by frequency.
  std::uint32_t escape = SummFreq(context) - Freq(state);
  Freq(state) = static_cast<std::uint8_t>(Freq(state) + 4);
  unsigned adder = orderFall_ != 0;
  Freq(state) = static_cast<std::uint8_t>((Freq(state) + adder) >> 1);
  std::uint32_t sum = Freq(state);
  unsigned left = NumStats(context);
  do {
    state += kStateSize;
    escape -= Freq(state);
    Freq(state) = static_cast<std::uint8_t>((Freq(state) + adder) >> 1);
    sum += Freq(state);
    if (Freq(state) > Freq(state - kStateSize)) {
      std::uint8_t kept[kStateSize];
      std::memcpy(kept, state, kStateSize);
      std::uint8_t* slot = state;
      do {
        std::memcpy(slot, slot - kStateSize, kStateSize);
        slot -= kStateSize;
      } while (slot != stats && kept[1] > Freq(slot - kStateSize));
      std::memcpy(slot, kept, kStateSize);
    }
  } while (--left);

  // Pass 3: drop the symbols whose frequency fell to 0.
  if (Freq(state) == 0) {
    unsigned oldNumStats = NumStats(context);
    unsigned zeros = 0;
    do {
      zeros++;
      state -= kStateSize;
    } while (Freq(state) == 0);
    escape += zeros;
    NumStats(context) = static_cast<std::uint8_t>(NumStats(context) - zeros);
    if (NumStats(context) == 0) {
      std::uint8_t kept[kStateSize];
      std::memcpy(kept, stats, kStateSize);
      std::uint32_t divisor = escape != 0 ? escape : 1;
      std::uint32_t freq = (2u * kept[1] + escape - 1) / divisor;
      kept[1] = static_cast<std::uint8_t>(freq > kMaxFrequency / 3 ? kMaxFrequency / 3 : freq);
      memory_.FreeUnits(offsetOf(stats), (oldNumStats + 2) >> 1);
      Flags(context) = static_cast<std::uint8_t>((Flags(context) & 0x10) + HighSymbolFlag(kept[0]));
      foundState_ = OneState(context);
      CopyState(foundState_, kept);
      return;
    }
    unsigned oldUnits = (oldNumStats + 2) >> 1;
    unsigned newUnits = (NumStats(context) + 2u) >> 1;
    if (oldUnits != newUnits) SetStats(context, memory_.ShrinkUnits(offsetOf(stats), oldUnits, newUnits));
    std::uint8_t* kept = statsOf(context);
    unsigned flags = Flags(context) & ~0x08u;
    for (unsigned i = 0; i <= NumStats(context); i++) flags |= HighSymbolFlag(Symbol(kept + i * kStateSize));
    Flags(context) = static_cast<std::uint8_t>(flags);
  }
  SetSummFreq(context, sum + escape - (escape >> 1));
  Flags(context) |= 0x04;
  foundState_ = statsOf(context);
}

// Gives the found symbol its successor contexts: from `context` (the shortest
// that lacks one) up, one new binary context per level, predicting the text's next byte.
std::uint8_t* Model::createSuccessors(bool skip, std::uint8_t* suffixState, std::uint8_t* context) {
  std::uint32_t upBranch = Successor(foundState_);
  std::uint8_t symbol = Symbol(foundState_);
  std::uint8_t* pending[kMaxOrder + 2];
  unsigned numPending = 0;
  if (!skip) pending[numPending++] = foundState_;

  // Pass 1: walk down the suffixes while their state of the symbol still points into the text.
  while (SuffixOffset(context) != 0) {
    context = suffixOf(context);
    std::uint8_t* state;
    if (suffixState) {
      state = suffixState;
      suffixState = nullptr;
    } else if (NumStats(context) != 0) {
      state = findState(context, symbol);
      if (!state) return nullptr;
      if (Freq(state) < kMaxFrequency - 9) {
        Freq(state)++;
        SetSummFreq(context, SummFreq(context) + 1);
      }
    } else {
      state = OneState(context);
      Freq(state) = static_cast<std::uint8_t>(Freq(state) + ((NumStats(suffixOf(context)) == 0) & (Freq(state) < 24)));
    }
    std::uint32_t successor = Successor(state);
    if (successor != upBranch) {
      context = at(successor);
      if (numPending == 0) return context;
      break;
    }
    if (numPending == sizeof pending / sizeof pending[0]) {
      broken_ = true;
      return nullptr;
    }
    pending[numPending++] = state;
  }

  // Pass 2: the state the new contexts start with, priced from the context found.
  std::uint8_t upSymbol = at(upBranch)[0];
  std::uint8_t upFreq;
  auto flags = static_cast<std::uint8_t>((symbol >= 0x40 ? 0x10 : 0) + HighSymbolFlag(upSymbol));
  if (NumStats(context) == 0) {
    upFreq = Freq(OneState(context));
  } else {
    std::uint8_t* state = findState(context, upSymbol);
    if (!state) return nullptr;
    std::uint32_t cf = Freq(state) - 1u;
    std::uint32_t s0 = SummFreq(context) - NumStats(context) - cf;
    std::uint32_t divisor = s0 != 0 ? s0 : 1;
    upFreq = static_cast<std::uint8_t>(1 + ((2 * cf <= s0) ? (5 * cf > s0) : ((cf + 2 * s0 - 3) / divisor)));
  }

  // Pass 3: one new context per pending state, each the suffix of the next.
  do {
    std::uint32_t created = memory_.AllocContext();
    if (created == 0) return nullptr;
    std::uint8_t* child = at(created);
    NumStats(child) = 0;
    Flags(child) = flags;
    Symbol(OneState(child)) = upSymbol;
    Freq(OneState(child)) = upFreq;
    SetSuccessor(OneState(child), upBranch + 1);
    SetSuffix(child, offsetOf(context));
    SetSuccessor(pending[--numPending], created);
    context = child;
  } while (numPending != 0);
  return context;
}

// When the found symbol's successor is still a text position: points the
// shorter contexts' states at the text as well and finds (or makes) the
// context to continue in; null when the memory ran out.
std::uint8_t* Model::reduceOrder(std::uint8_t* suffixState, std::uint8_t* context) {
  std::uint8_t* state = nullptr;
  std::uint8_t* start = context;
  std::uint32_t upBranch = memory_.text;
  std::uint8_t symbol = Symbol(foundState_);
  SetSuccessor(foundState_, upBranch);
  orderFall_++;

  for (;;) {
    if (suffixState) {
      context = suffixOf(context);
      state = suffixState;
      suffixState = nullptr;
    } else {
      if (SuffixOffset(context) == 0) return context;
      context = suffixOf(context);
      if (NumStats(context) != 0) {
        state = findState(context, symbol);
        if (!state) return nullptr;
        if (Freq(state) < kMaxFrequency - 9) {
          Freq(state) += 2;
          SetSummFreq(context, SummFreq(context) + 2);
        }
      } else {
        state = OneState(context);
        if (Freq(state) < 32) Freq(state)++;
      }
    }
    if (Successor(state) != 0) break;
    SetSuccessor(state, upBranch);
    orderFall_++;
  }

  if (Successor(state) <= upBranch) {
    std::uint8_t* found = foundState_;
    foundState_ = state;
    std::uint8_t* successor = createSuccessors(false, nullptr, context);
    SetSuccessor(state, successor ? offsetOf(successor) : 0);
    foundState_ = found;
  }
  if (orderFall_ == 1 && start == maxContext_) {
    SetSuccessor(foundState_, Successor(state));
    memory_.text--;
  }
  if (Successor(state) == 0) return nullptr;
  return at(Successor(state));
}

// Adds the found symbol to the contexts between the longest and the current
// one and moves to the context that follows it.
void Model::updateModel() {
  std::uint32_t foundSuccessor = Successor(foundState_);
  unsigned foundFreq = Freq(foundState_);
  std::uint8_t foundSymbol = Symbol(foundState_);
  std::uint8_t* suffixState = nullptr;

  // Pass 1: the symbol gains in the next shorter context.
  if (foundFreq < kMaxFrequency / 4 && SuffixOffset(minContext_) != 0) {
    std::uint8_t* context = suffixOf(minContext_);
    if (NumStats(context) == 0) {
      suffixState = OneState(context);
      if (Freq(suffixState) < 32) Freq(suffixState)++;
    } else {
      suffixState = statsOf(context);
      if (Symbol(suffixState) != foundSymbol) {
        suffixState = findState(context, foundSymbol);
        if (!suffixState) return;
        if (Freq(suffixState) >= Freq(suffixState - kStateSize)) {
          SwapStates(suffixState, suffixState - kStateSize);
          suffixState -= kStateSize;
        }
      }
      if (Freq(suffixState) < kMaxFrequency - 9) {
        Freq(suffixState) += 2;
        SetSummFreq(context, SummFreq(context) + 2);
      }
    }
  }

  // Pass 2: the context to continue in.
  std::uint8_t* context = maxContext_;
  if (orderFall_ == 0 && foundSuccessor != 0) {
    std::uint8_t* created = createSuccessors(true, suffixState, minContext_);
    if (broken_) return;
    if (!created) {
      SetSuccessor(foundState_, 0);
      restoreModel(context);
    } else {
      SetSuccessor(foundState_, offsetOf(created));
      maxContext_ = created;
    }
    return;
  }

  base_[memory_.text++] = foundSymbol;
  std::uint32_t successor = memory_.text;
  if (memory_.text >= memory_.unitsStart) {
    restoreModel(context);
    return;
  }
  if (foundSuccessor == 0) {
    std::uint8_t* reduced = reduceOrder(suffixState, minContext_);
    if (broken_) return;
    if (!reduced) {
      restoreModel(context);
      return;
    }
    foundSuccessor = offsetOf(reduced);
  } else if (foundSuccessor < memory_.unitsStart) {
    std::uint8_t* created = createSuccessors(false, suffixState, minContext_);
    if (broken_) return;
    if (!created) {
      restoreModel(context);
      return;
    }
    foundSuccessor = offsetOf(created);
  }
  if (--orderFall_ == 0) {
    successor = foundSuccessor;
    memory_.text -= (maxContext_ != minContext_);
  }

  // Pass 3: each longer context gets the symbol, priced from how the current context knows it.
  unsigned ns = NumStats(minContext_);
  std::uint32_t s0 = SummFreq(minContext_) - ns - foundFreq;
  std::uint8_t flag = HighSymbolFlag(foundSymbol);
  for (; context != minContext_; context = suffixOf(context)) {
    unsigned ns1 = NumStats(context);
    if (ns1 != 0) {
      if ((ns1 & 1) != 0) {
        // The stats fill their units: move them to a run one unit larger.
        unsigned oldUnits = (ns1 + 1) >> 1;
        unsigned index = memory_.UnitsToIndex(oldUnits);
        if (index != memory_.UnitsToIndex(oldUnits + 1)) {
          std::uint32_t moved = memory_.AllocUnits(index + 1);
          if (moved == 0) {
            restoreModel(context);
            return;
          }
          std::uint32_t old = StatsOffset(context);
          std::memcpy(at(moved), at(old), oldUnits * kUnitSize);
          memory_.InsertNode(old, index);
          SetStats(context, moved);
        }
      }
      SetSummFreq(context, SummFreq(context) + (3 * ns1 + 1 < ns));
    } else {
      std::uint32_t stats = memory_.AllocUnits(0);
      if (stats == 0) {
        restoreModel(context);
        return;
      }
      std::uint8_t* first = at(stats);
      CopyState(first, OneState(context));
      SetStats(context, stats);
      if (Freq(first) < kMaxFrequency / 4 - 1)
        Freq(first) = static_cast<std::uint8_t>(Freq(first) << 1);
      else
        Freq(first) = kMaxFrequency - 4;
      SetSummFreq(context, Freq(first) + initEscape_ + (ns > 2));
    }
    std::uint32_t cf = 2 * foundFreq * (SummFreq(context) + 6);
    std::uint32_t sf = s0 + SummFreq(context);
    if (cf < 6 * sf) {
      cf = 1 + (cf > sf) + (cf >= 4 * sf);
      SetSummFreq(context, SummFreq(context) + 4);
    } else {
      cf = 4 + (cf > 9 * sf) + (cf > 12 * sf) + (cf > 15 * sf);
      SetSummFreq(context, SummFreq(context) + cf);
    }
    std::uint8_t* added = statsOf(context) + (ns1 + 1) * kStateSize;
    SetSuccessor(added, successor);
    Symbol(added) = foundSymbol;
    Freq(added) = static_cast<std::uint8_t>(cf);
    Flags(context) |= flag;
    NumStats(context) = static_cast<std::uint8_t>(ns1 + 1);
  }
  maxContext_ = minContext_ = at(foundSuccessor);
}

// Moves on after a symbol: straight into its successor when that is a context of full order.
void Model::nextContext() {
  std::uint32_t successor = Successor(foundState_);
  if (orderFall_ == 0 && successor >= memory_.unitsStart) {
    minContext_ = maxContext_ = at(successor);
  } else {
    updateModel();
    minContext_ = maxContext_;
  }
}

// After the most probable symbol of a context.
void Model::updateFirst() {
  prevSuccess_ = 2u * Freq(foundState_) >= SummFreq(minContext_);
  runLength_ += static_cast<std::int32_t>(prevSuccess_);
  SetSummFreq(minContext_, SummFreq(minContext_) + 4);
  Freq(foundState_) = static_cast<std::uint8_t>(Freq(foundState_) + 4);
  if (Freq(foundState_) > kMaxFrequency) rescale();
  nextContext();
}

// After another symbol of the first context tried: it moves up past less frequent ones.
void Model::updateOther() {
  std::uint8_t* state = foundState_;
  Freq(state) = static_cast<std::uint8_t>(Freq(state) + 4);
  SetSummFreq(minContext_, SummFreq(minContext_) + 4);
  if (Freq(state) > Freq(state - kStateSize)) {
    SwapStates(state, state - kStateSize);
    foundState_ = state -= kStateSize;
    if (Freq(state) > kMaxFrequency) rescale();
  }
  nextContext();
}

// After the symbol of a binary context.
void Model::updateBinary() {
  Freq(foundState_) = static_cast<std::uint8_t>(Freq(foundState_) + (Freq(foundState_) < 196));
  prevSuccess_ = 1;
  runLength_++;
  nextContext();
}

// After a symbol found in a shorter context than the first one tried.
void Model::updateAfterEscape() {
  SetSummFreq(minContext_, SummFreq(minContext_) + 4);
  Freq(foundState_) = static_cast<std::uint8_t>(Freq(foundState_) + 4);
  if (Freq(foundState_) > kMaxFrequency) rescale();
  runLength_ = initRunLength_;
  updateModel();
  minContext_ = maxContext_;
}

// The BinSumm cell of the current binary context.
std::uint16_t* Model::binaryProbability() noexcept {
  std::uint8_t* state = OneState(minContext_);
  unsigned column = statsToBinaryIndex_[NumStats(suffixOf(minContext_))] + prevSuccess_ + Flags(minContext_) +
                    ((runLength_ >> 26) & 0x20);
  unsigned row = statsToIndex_[Freq(state) - 1];
  return &binarySumm_[row < 25 ? row : 24][column & 63];
}

// The SEE context for an escape from the current context, and the escape frequency it predicts.
Model::See* Model::escapeFrequency(unsigned maskedStats, std::uint32_t& escapeFrequency) noexcept {
  std::uint8_t* context = minContext_;
  unsigned numStats = NumStats(context);
  if (numStats == 0xFF) {
    escapeFrequency = 1;
    return &dummySee_;
  }
  unsigned column = (SummFreq(context) > 11 * (numStats + 1)) +
                    2 * (2 * numStats < NumStats(suffixOf(context)) + maskedStats) + Flags(context);
  See* see = &see_[statsToIndex_[numStats + 2] - 3][column & 31];
  unsigned mean = see->summ >> see->shift;
  see->summ = static_cast<std::uint16_t>(see->summ - mean);
  escapeFrequency = mean + (mean == 0);
  return see;
}

int Model::DecodeSymbol(RangeDecoder& coder) {
  if (broken_) return kDamaged;
  std::uint8_t candidate[256];  // 0xFF: not yet excluded by an escape
  std::uint8_t* context = minContext_;

  // Step 1: the current (longest) context.
  if (NumStats(context) != 0) {
    std::uint8_t* state = statsOf(context);
    std::uint32_t total = SummFreq(context);
    std::uint32_t count = coder.Threshold(total);
    std::uint32_t high = Freq(state);
    if (count < high) {
      coder.Decode(0, high);
      foundState_ = state;
      int symbol = Symbol(state);
      updateFirst();
      return symbol;
    }
    prevSuccess_ = 0;
    for (unsigned left = NumStats(context); left != 0; left--) {
      state += kStateSize;
      high += Freq(state);
      if (high > count) {
        coder.Decode(high - Freq(state), Freq(state));
        foundState_ = state;
        int symbol = Symbol(state);
        updateOther();
        return symbol;
      }
    }
    if (count >= total) return kDamaged;
    coder.Decode(high, total - high);
    std::memset(candidate, 0xFF, sizeof candidate);
    std::uint8_t* stats = statsOf(context);
    for (unsigned i = 0; i <= NumStats(context); i++) candidate[Symbol(stats + i * kStateSize)] = 0;
  } else {
    std::uint16_t* probability = binaryProbability();
    if (coder.BinaryThreshold() < *probability) {
      coder.Decode(0, *probability);
      *probability = static_cast<std::uint16_t>(*probability + (1 << kIntervalBits) - ((*probability + 32) >> 7));
      foundState_ = OneState(context);
      int symbol = Symbol(foundState_);
      updateBinary();
      return symbol;
    }
    coder.Decode(*probability, kBinaryScale - *probability);
    *probability = static_cast<std::uint16_t>(*probability - ((*probability + 32) >> 7));
    initEscape_ = kExpEscape[*probability >> 10];
    std::memset(candidate, 0xFF, sizeof candidate);
    candidate[Symbol(OneState(context))] = 0;
    prevSuccess_ = 0;
  }

  // Step 2: after an escape, the shorter contexts, each without the symbols already excluded.
  for (;;) {
    std::uint8_t* candidates[256];
    unsigned numMasked = NumStats(minContext_);
    do {
      orderFall_++;
      if (SuffixOffset(minContext_) == 0) return kEndMark;
      minContext_ = suffixOf(minContext_);
    } while (NumStats(minContext_) == numMasked);

    context = minContext_;
    unsigned wanted = static_cast<unsigned>(NumStats(context) - numMasked) & 0xFFu;
    std::uint32_t high = 0;
    unsigned found = 0;
    std::uint8_t* state = statsOf(context);
    // Without branches: an excluded symbol is written over by the next candidate.
    for (unsigned left = NumStats(context) + 1u; left != 0 && found != wanted; left--, state += kStateSize) {
      std::uint32_t keep = candidate[Symbol(state)];  // 0xFF or 0
      high += Freq(state) & keep;
      candidates[found] = state;
      found += keep & 1;
    }

    std::uint32_t escape;
    See* see = escapeFrequency(numMasked, escape);
    std::uint32_t total = escape + high;
    std::uint32_t count = coder.Threshold(total);
    if (count < high) {
      unsigned pick = 0;
      high = Freq(candidates[0]);
      while (high <= count) high += Freq(candidates[++pick]);
      state = candidates[pick];
      coder.Decode(high - Freq(state), Freq(state));
      if (see->shift < kPeriodBits && --see->count == 0) {
        see->summ = static_cast<std::uint16_t>(see->summ << 1);
        see->count = static_cast<std::uint8_t>(3 << see->shift++);
      }
      foundState_ = state;
      int symbol = Symbol(state);
      updateAfterEscape();
      return symbol;
    }
    if (count >= total) return kDamaged;
    coder.Decode(high, total - high);
    see->summ = static_cast<std::uint16_t>(see->summ + total);
    for (unsigned i = 0; i < found; i++) candidate[Symbol(candidates[i])] = 0;
  }
}

}  // namespace archiver::ppmd
