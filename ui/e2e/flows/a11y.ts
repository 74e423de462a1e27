// The program's window as assistive technology meets it: the page steps set the scene and check
// the DOM's side; the C++ half (tests/page_e2e/a11y_flows.cpp) reads and acts through the
// accessibility bus.
import type { TestId } from "../../src/testIds";
import { query } from "../driver";

/** Whether the element with test id `id` is there (in the document or an open shadow root). */
export const shown = async ({ id }: { id: TestId }) => query(id) !== null;
