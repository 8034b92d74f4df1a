/*
 * Brings a camera to a target set of settings in stages. It takes the given identity or reads one,
 * then reads the target rows to compare them, writes only the rows that differ, and reads those
 * written rows back. Any stage that fails records its step, result and row in the outcome and
 * returns at once, so the outcome's step tells how far the routine got. A check-only call, or a
 * camera already matching, ends after the comparison.
 */
#include "ApplySettings.h"

#include <algorithm>

#include "CameraData.h"
#include "ReadBack.h"
#include "UserInterface.h"

namespace zr {

// The value is stored even when the row is already listed. A new row is appended and the list
// re-sorted, so rows stay ascending with no duplicates: Set(5, a) then Set(3, b) gives rows {3,
// 5}.
void SettingsTarget::Set(int row, int32_t value) {
    values[static_cast<std::size_t>(row)] = value;
    if (std::find(rows.begin(), rows.end(), row) == rows.end()) {
        rows.push_back(row);
        std::sort(rows.begin(), rows.end());
    }
}

ApplyOutcome ApplySettings(CCameraData& camera, const SettingsTarget& target, bool checkOnly,
                           const CameraIdentity* known) {
    ApplyOutcome outcome;
    // Fills in the failure fields and returns a copy of the outcome, so each early exit still
    // carries the differing and written rows gathered so far.
    auto failed = [&outcome](ApplyOutcome::Step step, int result, int row) {
        outcome.step = step;
        outcome.result = result;
        outcome.failedRow = row;
        return outcome;
    };
    if (known) {
        outcome.identity = *known;
    } else {
        IdentityReading reading = ReadCameraIdentity(camera, [&camera](int row) {
            if (StopRequested(camera.UserInterface()))
                return CCameraData::STOPPED;
            return camera.ReadParam(row);
        });
        if (!reading.Ok())
            return failed(ApplyOutcome::Step::Identity, reading.result, reading.failedRow);
        outcome.identity = reading.identity;
    }

    ReadBackResult before = ReadBackWritten(camera, target.values, target.rows);
    if (!before.Completed())
        return failed(ApplyOutcome::Step::Compare, before.result, before.failedRow);
    outcome.differing = before.differences;
    if (checkOnly || outcome.differing.empty()) {
        outcome.step = ApplyOutcome::Step::Done;
        return outcome;
    }

    // The bulk write sends in row order; so do these, and the camera object
    // keeps what it kept before.
    ZrValues sent = target.values;
    std::vector<int> rows;
    for (const ZrDifference& d : outcome.differing) {
        if (StopRequested(camera.UserInterface()))
            return failed(ApplyOutcome::Step::Write, CCameraData::STOPPED, d.index);
        // A write changes the camera object's kept value, so the old one is saved here and put
        // back right after, whether or not the write succeeded.
        const int kept = camera.GetValue(d.index, false);
        const int result =
            camera.WriteParam(d.index, CCameraParams::FromCamera(d.index, d.expected));
        camera.SetValue(d.index, kept, false);
        if (result < 0)
            return failed(ApplyOutcome::Step::Write, result, d.index);
        outcome.written.push_back({d.index, d.expected, d.expected});
        rows.push_back(d.index);
    }

    // Only the rows actually written are read back, against the values sent.
    ReadBackResult after = ReadBackWritten(camera, sent, rows);
    for (const ZrDifference& d : after.differences) {
        outcome.notTaken.push_back(d.index);
        for (ZrDifference& w : outcome.written)
            if (w.index == d.index)
                w.actual = d.actual;
    }
    // Differences are recorded before this check, so a read-back stopped partway still reports the
    // rows it did read.
    if (!after.Completed())
        return failed(ApplyOutcome::Step::ReadBack, after.result, after.failedRow);
    outcome.step = ApplyOutcome::Step::Done;
    return outcome;
}

} // namespace zr
