import { installDialogs } from "../dialogs.js";

installDialogs(window);
