// SPDX-License-Identifier: MIT
// What the ranks of a job share: rank 0's start record, the digests that tell one study
// from another, and the seal that keeps a result made from other inputs out of the
// journal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <deque>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "jobrun.h"
#include "journal.h"
#include "resultcodec.h"
#include "sealedresult.h"
#include "startrecord.h"
#include "studydigest.h"

namespace {

// One point and two realizations make two units, 0 and 1. The lattice is 6 x 6 with 8 field steps,
// so the tests can afford to run units for real.
TScanJob SmallJob() {
    TScanJob job;
    const std::array<std::string, ParameterCount> texts = {"6", "10", "0.04", "2", "3", "-3", "8"};
    TRunParameters point;
    point.Texts = texts;
    // The point is converted before it is copied into the job; the copy would otherwise hold texts
    // without their converted values.
    ConvertAndCheck(point);
    job.Points = {point};
    job.Seed = 5;
    job.Realizations = 2;
    job.Threads = 1;
    return job;
}

TEST(StartRecord, ReadsBackWhatRankZeroSentAndRefusesAnythingElse) {
    // The largest 32-bit seed, a digest whose bytes all differ and an uneven pattern of marks: a
    // narrowed number or swapped bytes or marks would show.
    const TStartRecord record{4294967295u, 0x0123456789abcdefull, {true, false, false, true}};
    const std::string bytes = EncodeStartRecord(record);
    const TStartRecord back = DecodeStartRecord(bytes);
    EXPECT_EQ(back.Seed, record.Seed);
    EXPECT_EQ(back.StudyDigest, record.StudyDigest);
    EXPECT_EQ(back.Done, record.Done);
    // Seeds of any number of digits: the marks are never read from the wrong place.
    for (const std::uint32_t seed : {0u, 7u, 12345678u}) {
        EXPECT_EQ(DecodeStartRecord(EncodeStartRecord({seed, 1, {false, true}})).Seed, seed);
    }
    std::string foreignMark = bytes;
    foreignMark.back() = '7';
    // In turn: nothing, a cut inside the record, one byte short, one byte too many, and the right
    // length with a last mark that is no mark.
    for (const std::string& broken :
         {std::string(), bytes.substr(0, 10), bytes.substr(0, bytes.size() - 1),
          std::string(bytes).append(1, '0'), foreignMark}) {
        EXPECT_THROW(DecodeStartRecord(broken), std::runtime_error) << broken.size() << " bytes";
    }
}

TEST(StudyDigest, ChangesWithEveryInputButTheSeed) {
    const TScanJob job = SmallJob();
    const std::uint64_t digest = StudyDigest(job);
    TScanJob reseeded = job;
    reseeded.Seed = 6;
    EXPECT_EQ(StudyDigest(reseeded), digest);
    // The seed that the study digest leaves out does enter the digest of a unit.
    EXPECT_NE(UnitDigest(reseeded, 1), UnitDigest(job, 1));

    // Each copy differs from the job in one input, so a failing case number tells which input the
    // digest misses.
    std::vector<TScanJob> others(6, job);
    // The text changes without a new conversion, so the digest has to take in the text itself.
    others[0].Points[0].Texts[ParameterIndex(TParameter::StandardDeviation)] = "2.5";
    // The text still reads "2", the same number; that an exact value is present must be enough to
    // change the digest.
    others[1].Points[0].Exact[ParameterIndex(TParameter::StandardDeviation)] = 2.0L;
    others[2].Realizations = 3;
    others[3].Dynamics.Dynamics = TDynamics::Relaxed;
    others[4].IndependentPoints = true;
    others[5].KeepMapsOfFirst = true;
    for (std::size_t k = 0; k < others.size(); ++k) {
        EXPECT_NE(StudyDigest(others[k]), digest) << "case " << k;
    }
    EXPECT_NE(UnitDigest(others[0], 0), UnitDigest(job, 0));
}

// Rank 0 of a job of two ranks, whose other rank's messages are scripted.
class TScriptedRank : public TRankLink {
public:
    explicit TScriptedRank(std::deque<TMessage> messages) : Messages(std::move(messages)) {}

    int Rank() const override { return 0; }
    int Size() const override { return 2; }
    int RanksOnThisNode() const override { return 2; }
    void Broadcast(std::string&) override {}
    int GreatestStatus(int status) override { return status; }
    void SendResult(long long, const std::string&) override {}
    void SendFailure(long long, const std::string&) override {}
    void RequestUnits(long long) override {}
    void AssignUnits(int, const std::vector<long long>&) override {}
    void SendStop(int) override {}
    void SendLeaving(int) override {}
    // The flag is ignored: once the script has run out the answer is nullopt at once, so a test
    // cannot hang waiting for rank 1.
    std::optional<TMessage> Receive(bool) override {
        if (Messages.empty()) {
            return std::nullopt;
        }
        // Moved out first, since pop_front destroys the element that front refers to.
        TMessage message = std::move(Messages.front());
        Messages.pop_front();
        return message;
    }
    int EndTogether(int status) override { return status; }
    // A logic_error gets past the test's handler for runtime_error, so an abort fails the test
    // instead of passing for a refusal.
    [[noreturn]] void Abort(int) override { throw std::logic_error("aborted"); }

private:
    std::deque<TMessage> Messages;
};

// Rank 0 runs unit 0 and takes unit 1 from rank 1, sealed by rank 1's own job.
TEST(SealedResults, RankZeroJournalsOnlyResultsOfItsOwnStudy) {
    const TScanJob job = SmallJob();
    TScanJob otherSeed = job;
    otherSeed.Seed = 6;
    TScanJob otherSd = job;
    otherSd.Points[0].Texts[ParameterIndex(TParameter::StandardDeviation)] = "2.5";
    // Converted again so that rank 1 really computes with 2.5, not with the values left from "2".
    ConvertAndCheck(otherSd.Points[0]);
    // A refusal is compared as a prefix. Job seeds 5 and 6 give unit 1 the seeds 2654435774 and
    // 2654435775 that the first refusal quotes.
    const struct {
        const TScanJob* RankOneJob;
        long long Unit;
        std::string Refusal;  // empty: kept
    } cases[] = {
        {&job, 1, ""},
        {&otherSeed, 1,
         "rank 1 sent the result of unit 1 computed from seed 2654435775, not "
         "2654435774; the ranks do not run the same study, and it was not "
         "journaled."},
        {&otherSd, 1, "rank 1 sent the result of unit 1 computed from other parameters"},
        {&job, 2, "rank 1 sent a result of unit 2, which the study does not have"},
    };
    const auto folder =
        std::filesystem::temp_directory_path() / ("eb-sealed-" + std::to_string(::getpid()));
    for (const auto& c : cases) {
        // Each case starts from an empty folder, or units journaled by the case before would be
        // counted.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        TJournal journal = TJournal::Start(folder, "study\n");
        const TScanJob& sender = *c.RankOneJob;
        // Unit 2 cannot be computed, so rank 1 computes and seals unit 1, and the message alone
        // claims unit 2.
        const long long computed = std::min<long long>(c.Unit, sender.UnitCount() - 1);
        TRankLink::TMessage result;
        result.Source = 1;
        result.Unit = c.Unit;
        result.Bytes =
            SealResult(sender, computed, EncodeResult(RunUnit(sender, computed, nullptr)));
        TRankLink::TMessage leaving;
        leaving.Kind = TRankLink::TKind::Leaving;
        leaving.Source = 1;
        TScriptedRank link({result, leaving});
        const std::atomic<bool> stop{false};
        const TJobContext context{job, &journal, &link, &stop, [](long long) {}};
        std::vector<std::optional<TRealizationResult>> results(2);
        std::vector<TUnitFailure> failures;
        std::string refusal;
        try {
            EXPECT_EQ(RunJob(context, {0}, results, failures).Status, 0);
        } catch (const std::runtime_error& error) {
            refusal = error.what();
        }
        std::set<long long> journaled;
        // Read back from the file, so the check covers what a later run would find, not what the
        // journal object holds.
        for (const auto& [unit, bytes] : TJournal::Read(folder).Units) {
            journaled.insert(unit);
        }
        if (c.Refusal.empty()) {
            EXPECT_EQ(refusal, "");
            ASSERT_TRUE(results[1].has_value());
            // The encoded bytes compare the whole result with a run of unit 1 on the spot.
            EXPECT_EQ(EncodeResult(*results[1]), EncodeResult(RunUnit(job, 1, nullptr)));
            EXPECT_EQ(journaled, (std::set<long long>{0, 1}));
        } else {
            // When nothing was thrown, refusal is empty and differs from the expected prefix, so a
            // wrongly accepted result fails here too.
            EXPECT_EQ(refusal.substr(0, c.Refusal.size()), c.Refusal);
            EXPECT_EQ(journaled.count(c.Unit), 0u) << c.Refusal;
            // Unit 2 has no slot in results, so the slot is checked for the refusals of unit 1.
            EXPECT_FALSE(c.Unit < 2 && results[1].has_value()) << c.Refusal;
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
