import { installLinks } from "../links.js";

installLinks(window);
