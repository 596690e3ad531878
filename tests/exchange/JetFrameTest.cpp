// The stream in which vintrove-jet-read hands a Jet table to the program: what it writes reads
// back whole however the pipe cuts it, and anything out of its rules is broken, never taken.

#include <gtest/gtest.h>

#include "exchange/JetFrame.h"

namespace vt::exchange {
namespace {

using Item = JetFrameReader::Item;

// Five columns, one of each kind that the sample row fills.
const QList<JetColumnInfo> kColumns{{"Winery", JetKind::Text},
                                    {"Stock", JetKind::Whole},
                                    {"Cost", JetKind::Currency},
                                    {"PDate", JetKind::DateTime},
                                    {"Cellar", JetKind::YesNo}};

// Text in the first two columns, then a currency held as units, a date held as days and a yes/no,
// each marked not null.
JetRowValues sampleRow() {
    JetRowValues row(kColumns.size());
    // The explicit byte length lets the text run past its embedded NUL, so the frame must carry
    // text by its length and not stop at a zero byte.
    row[0] = {false, QString::fromUtf8("Ch\u00e2teau \u2013 a note with a \0 in it", 33)};
    row[1] = {false, "12"};
    row[2].null = false;
    row[2].units = -302500;
    row[3].null = false;
    // 0.4375 of a day is 10:30 and is exact in binary, so the double compares equal after the
    // round trip.
    row[3].days = 34762.4375;
    row[4].null = false;
    row[4].yes = true;
    return row;
}

// A start that lists two rows, the sample row, a row whose values are all null, and an end that
// counts two.
QByteArray soundStream() {
    return jetFrameStart(kColumns, 2) + jetFrameRow(kColumns, sampleRow()) +
           jetFrameRow(kColumns, JetRowValues(kColumns.size())) + jetFrameEnd(2);
}

TEST(JetFrame, WhatTheChildWritesReadsBackInPiecesOfAnySize) {
    const QByteArray stream = soundStream();
    // Pieces of one byte, of three bytes and of the whole stream, so records are cut at every
    // possible place.
    for (qsizetype piece : {qsizetype(1), qsizetype(3), stream.size()}) {
        SCOPED_TRACE(piece);
        JetFrameReader frames;
        QList<Item> items;
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            frames.append(stream.mid(at, piece));
            // Each append is drained until the reader needs more bytes.
            for (Item item = frames.next(); item != Item::Incomplete; item = frames.next()) {
                items << item;
                if (item == Item::Row && frames.rowsRead() == 1) {
                    const JetRowValues& row = frames.row();
                    EXPECT_EQ(row[0].text, sampleRow()[0].text);
                    EXPECT_EQ(row[1].text, "12");
                    EXPECT_EQ(row[2].units, -302500);
                    EXPECT_EQ(row[3].days, 34762.4375);
                    EXPECT_TRUE(row[4].yes);
                }
                // Reading stops at End; nothing is read after it.
                if (item == Item::End) break;
            }
        }
        EXPECT_EQ(items, QList<Item>({Item::Start, Item::Row, Item::Row, Item::End}));
        EXPECT_EQ(frames.columns().size(), kColumns.size());
        EXPECT_EQ(frames.columns()[2].name, "Cost");
        // row() still holds the last row read, the all-null one.
        EXPECT_TRUE(frames.row()[0].null);
    }
}

TEST(JetFrame, AStreamOutOfItsRulesIsBroken) {
    const QByteArray start = jetFrameStart(kColumns, 1);
    const QByteArray row = jetFrameRow(kColumns, sampleRow());
    QByteArray badKind = start;
    // Overwrites one byte after the magic with 7, which the reader must reject as a column of no
    // kind.
    badKind[jetFrameMagic().size() + 3] = char(7);
    QByteArray badYes = row;
    // The last byte of the row is the value of the final, yes/no column.
    badYes[badYes.size() - 1] = char(2);
    QByteArray badText = row;
    // 0xC3 starts a two-byte UTF-8 sequence and 0x28 cannot continue it, so this text is not
    // UTF-8.
    badText[1 + 1 + 4] = char(0xc3);
    badText[1 + 1 + 4 + 1] = char(0x28);
    struct Case {
        const char* what;
        QByteArray stream;
        const char* broken;
    };
    const Case cases[] = {
        {"another beginning", "VINTROVE-JET 2\n", "it does not begin as it should"},
        {"rows before the start", jetFrameMagic() + row, "its start is missing"},
        {"no columns", jetFrameStart({}, 0), "0 columns"},
        {"a column of no kind", badKind, "a column of no kind"},
        {"a yes/no of 2", start + badYes, "a yes/no of 2"},
        {"text that is not UTF-8", start + badText, "a value that is not UTF-8"},
        {"more rows than listed", start + row + row, "more rows than its table lists"},
        {"an end that miscounts", start + row + jetFrameEnd(2), "an end that miscounts its rows"},
        {"bytes after the end", start + row + jetFrameEnd(1) + "R", "bytes after its end"},
        {"an unknown record", start + "Q", "an unknown record (81)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JetFrameReader frames;
        frames.append(c.stream);
        Item item = frames.next();
        while (item == Item::Start || item == Item::Row) item = frames.next();
        EXPECT_EQ(item, Item::Broken);
        EXPECT_EQ(frames.broken(), c.broken);
        // Once broken, the reader stays broken.
        EXPECT_EQ(frames.next(), Item::Broken);
    }
}

TEST(JetFrame, ARefusalCarriesItsReason) {
    JetFrameReader frames;
    frames.append(jetFrameMagic() + jetFrameRefusal("it is encrypted"));
    EXPECT_EQ(frames.next(), Item::Refusal);
    EXPECT_EQ(frames.refusal(), "it is encrypted");
    // Any byte after a refusal breaks the stream.
    frames.append("more");
    EXPECT_EQ(frames.next(), Item::Broken);
}

}  // namespace
}  // namespace vt::exchange
