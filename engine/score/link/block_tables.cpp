/*
 * Builds open-addressed tables of block ranges in three steps and looks keys up in them. The first
 * round sizes the tables and works out the slot and home of the blocks, the second lets each part
 * fill its own range of slots, and the last step places the blocks that found their range full.
 * Each step reads what the one before wrote, so a round must be finished before the next begins.
 * An empty slot vector tells FindBlockOf to search the sorted keys instead.
 */
#include "engine/compare/packed_text.h"
#include "engine/score/link/table_setup.h"
#include "engine/score/link_scoring_tables.h"

#include <cstring>
#include <new>

// The hash tables of the blocks of file 1: for each blocking field, its blocks by key, so that a scored
// record finds its block in one probe or a few rather than by a binary search over the sorted keys. They
// find exactly the block FindBlock finds; a field with a key longer than 16 bytes keeps none and is
// searched.
namespace corvane {

namespace {

// The words of a key of up to 16 bytes, zero beyond it, and their hash.
void KeyWords(std::string_view key, std::uint64_t* w) {
    // The caller must rule out keys over 16 bytes, which would overrun this buffer.
    char bytes[16] = {};
    std::memcpy(bytes, key.data(), key.size());
    w[0] = packed::Word(bytes);
    w[1] = packed::Word(bytes + 8);
}

std::size_t KeyHash(const std::uint64_t* w, std::size_t size) {
    std::uint64_t h = (size * 0x9e3779b97f4a7c15ULL ^ w[0]) * 0xff51afd7ed558ccdULL;
    // Multiplying carries differences only towards the high bits, while callers mask off the low
    // ones, so the high half is folded down at the end.
    h = (h ^ w[1]) * 0xff51afd7ed558ccdULL;
    return static_cast<std::size_t>(h ^ (h >> 32));
}

} // namespace

// Returns false when no block has the key, and then leaves start and end untouched.
bool LinkScoringTables::FindBlockOf(std::uint32_t f, std::string_view key, const RecordStore& store1,
                                    std::int32_t& start, std::int32_t& end) const {
    const std::vector<BlockSlot>& slots = blockSlots_[f];
    if (slots.empty() || key.size() > 16) {
        const BlockList& blocks = store1.Field(f).blocks;
        const std::int32_t b = blocks.empty() ? -1 : FindBlock(key, blocks, 0, blocks.size() - 1);
        if (b >= 0) {
            start = store1.BlockStart(b, f);
            end = blocks[b].end;
        }
        return b >= 0;
    }
    std::uint64_t w[2];
    KeyWords(key, w);
    for (std::size_t i = KeyHash(w, key.size()) & (slots.size() - 1);; i = (i + 1) & (slots.size() - 1)) {
        const BlockSlot& slot = slots[i];
        // Placing a block passes over filled slots only and none is emptied later, so a free slot
        // proves the key absent.
        if (slot.size == kNoBlock) {
            return false;
        }
        // The size must match too: zero padding gives a key and the same key with a trailing zero
        // byte equal words.
        if (slot.size == key.size() && slot.w[0] == w[0] && slot.w[1] == w[1]) {
            start = slot.start;
            end = slot.end;
            return true;
        }
    }
}

void LinkScoringTables::Setup::BlockTablesFirst(Round& round) {
    for (auto& slots : t.blockSlots_) {
        slots.clear();
    }
    for (const std::uint32_t f : orders) {
        BlockTable& table = blockTables.emplace_back(f);
        const auto blocks = static_cast<std::size_t>(store1.Field(f).blocks.size());
        // At least half the slots stay free, so probes are short and end; 5 blocks need 10 slots
        // or more. Doubling keeps a power of two, which the masks rely on.
        while (table.size < 2 * blocks) {
            table.size *= 2;
        }
        try {
            table.made.resize(blocks);
            table.homes.resize(blocks);
        } catch (const std::bad_alloc&) {
            table.unmade = true;
        }
    }
    // Part 0 of a table makes its slots, the others its blocks' slots and where they go.
    for (BlockTable& table : blockTables) {
        round.Add(BlockParts() + 1, table.unmade, [this, &table](std::size_t part) {
            if (part == 0) {
                t.blockSlots_[table.f].resize(table.size);
                return;
            }
            const BlockList& blocks = store1.Field(table.f).blocks;
            const std::size_t count = table.made.size();
            const std::size_t parts = BlockParts();
            // Parts count from 1 here: 10 blocks in 4 parts give 0-1, 2-4, 5-6 and 7-9, with no
            // block shared or left out.
            for (std::size_t b = count * (part - 1) / parts; b < count * part / parts; ++b) {
                const BlockEntry block = blocks[static_cast<std::int32_t>(b)];
                if (block.key.size() > 16) {
                    table.unmade = true; // FindBlock searches the blocks
                    return;
                }
                BlockSlot& slot = table.made[b].slot;
                KeyWords(block.key, slot.w);
                slot.size = static_cast<std::uint32_t>(block.key.size());
                slot.start = store1.BlockStart(static_cast<std::int32_t>(b), table.f);
                slot.end = block.end;
                table.homes[b] =
                    static_cast<std::uint32_t>(KeyHash(slot.w, block.key.size()) & (table.size - 1));
            }
        });
    }
}

void LinkScoringTables::Setup::BlockTablesSecond(Round& round) {
    for (BlockTable& table : blockTables) {
        round.Add(BlockParts(), table.unmade, [this, &table](std::size_t part) {
            std::vector<BlockSlot>& slots = t.blockSlots_[table.f];
            const std::size_t from = table.size * part / BlockParts();
            const std::size_t to = table.size * (part + 1) / BlockParts();
            // Each part reads all homes but writes only slots from .. to - 1, so parts need no
            // lock between them.
            for (std::size_t b = 0; b < table.homes.size(); ++b) {
                std::size_t i = table.homes[b];
                if (i < from || i >= to) {
                    continue;
                }
                while (i < to && slots[i].size != kNoBlock) {
                    ++i;
                }
                if (i == to) {
                    // With 16 slots in 4 parts, a block of home 6 that finds 6 and 7 filled waits
                    // here, as slot 8 belongs to another part.
                    table.rest[part].push_back(static_cast<std::int32_t>(b));
                } else {
                    slots[i] = table.made[b].slot;
                }
            }
        });
    }
}

void LinkScoringTables::Setup::BlockTablesLast() {
    for (BlockTable& table : blockTables) {
        std::vector<BlockSlot>& slots = t.blockSlots_[table.f];
        if (table.unmade) {
            // A partly filled table would report existing blocks as absent, so it is dropped
            // whole.
            slots.clear();
            slots.shrink_to_fit();
            continue;
        }
        for (const std::vector<std::int32_t>& rest : table.rest) {
            for (const std::int32_t b : rest) {
                // Probing restarts at the home and may now cross ranges and wrap from the last
                // slot to 0, the same path a lookup takes.
                std::size_t i = table.homes[static_cast<std::size_t>(b)];
                while (slots[i].size != kNoBlock) {
                    i = (i + 1) & (slots.size() - 1);
                }
                slots[i] = table.made[static_cast<std::size_t>(b)].slot;
            }
        }
    }
    blockTables.clear();
}

} // namespace corvane
