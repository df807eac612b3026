import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";

// Joins class lists; where two classes set the same property the later one
// (the view's) wins.
export function cn(...inputs: ClassValue[]) {
  return twMerge(clsx(inputs));
}
