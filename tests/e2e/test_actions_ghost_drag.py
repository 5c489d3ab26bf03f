"""Dragging a ghost with Shift through the real program: dropped onto another
copy's ghost it glides to the nearest free place, and the window it stands for
then reopens centred on that place. Both copies share one HOME."""

import unittest

from velmor_e2e import (GHOST_GAP, WINDOW_SIZE, AppTestCase, GeometrySampler, centred_rect, rect_centre,
                        rect_separation, row_rect, wait_for)

SAVED_WINDOW = (750, 230) + WINDOW_SIZE


class GhostDragTest(AppTestCase):
    def test_a_ghost_dropped_on_another_glides_to_a_free_place_and_reopens_there(self):
        home = self.new_home()
        self.write_settings(home, SAVED_WINDOW)
        self.display.xdotool("mousemove", "--sync", 1900, 1060)
        still, dragged = self.launch(home), self.launch(home)
        dragged.move_onto(SAVED_WINDOW)  # it opened beside the other
        title = dragged.content_point(150, 20)
        dragged.drag(title, (title[0] + 600, title[1]))
        window = dragged.wait_for_geometry((SAVED_WINDOW[0] + 600,) + SAVED_WINDOW[1:])

        still.enter_and_leave(inside=still.content_point(20, 20))
        target = still.wait_for_ghost()
        dragged.enter_and_leave()
        ghost = dragged.wait_for_ghost()
        self.assertEqual(ghost, centred_rect(window, ghost[2:]))

        # Drop it with its centre on the other ghost's centre.
        sampler = GeometrySampler(dragged)
        sampler.start()
        try:
            dragged.shift_drag(rect_centre(ghost), rect_centre(target))
            dropped = centred_rect(target, ghost[2:])
            final = dragged.wait_for_ghost()
        finally:
            sampler.stop()

        self.assertGreaterEqual(rect_separation(final, target), GHOST_GAP,
                                f"the dropped ghost {final} stays on the other ghost {target}")
        self.assertLess(rect_separation(final, target), GHOST_GAP + 60,
                        f"the ghost went to {final}, not to a free place near the drop")
        # The pointer crossed the other ghost only with Shift held: it neither
        # opened nor moved.
        self.assertEqual(still.geometry(), target, "the ghost it was dropped on moved or opened")
        # It was on the drop point, then went on from there to its free place;
        # what lies between is the glide.
        after_drop = sampler.samples[next(i for i, g in enumerate(sampler.samples) if g == dropped):]
        gliding = [g for g in after_drop if g not in (dropped, final)]
        print(f"{len(sampler.samples)} samples; between the drop {dropped} and {final}: {sorted(set(gliding))}")
        self.assertTrue(all(g[2:] == ghost[2:] for g in after_drop), "the ghost changed its size on the way")
        self.assertEqual(after_drop[-1], final)
        self.assertTrue(gliding, "the ghost jumped to its free place instead of gliding")

        wait_for(lambda: [(r["kind"], row_rect(r)) for r in dragged.own_rows(dragged.occupancy_rows())]
                 == [("ghost", final)], what=f"the dragged copy's row to show {final}")

        dragged.hover(rect_centre(final))
        window = dragged.wait_for_full_window()
        self.assertEqual(window, centred_rect(final, WINDOW_SIZE))
        # That window now covers part of the other ghost, which moves off it.
        still.wait_for_geometry(lambda g: g[2:] == target[2:] and rect_separation(g, window) >= GHOST_GAP,
                                what="the other ghost to move off the reopened window")


if __name__ == "__main__":
    unittest.main()
