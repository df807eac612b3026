// Built as the script the host runs first in every page; the host puts the
// page's key in place of the marker.
import { installBridge } from "../bridge.js";
import wire from "../../wire.json";

installBridge(window, wire.keyMarker);
